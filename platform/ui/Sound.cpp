/*
 * Plays one looping sound at a time through a single QSoundEffect kept in a function-local static,
 * unless test hooks take over. Each hook is checked on its own, so setting only play leaves
 * StopSound on the real player.
 */
#include "platform/ui/Sound.h"

#include "platform/ui/QtBridge.h"

#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace {

SoundHooks& Hooks() {
    static SoundHooks hooks;
    return hooks;
}

std::unique_ptr<QSoundEffect>& Effect() {
    static std::unique_ptr<QSoundEffect> effect;
    return effect;
}

} // namespace

void SetSoundHooks(SoundHooks hooks) {
    Hooks() = std::move(hooks);
}

void PlaySoundLoop(const std::string& path) {
    if (Hooks().play) {
        Hooks().play(path);
        return;
    }
    // The previous effect is stopped and freed even when the new path is empty.
    StopSound();
    if (path.empty())
        return;
    auto effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl::fromLocalFile(Qs(path)));
    effect->setLoopCount(QSoundEffect::Infinite);
    effect->play();
    // Keeping the effect in the static holds it alive; freeing it would end playback.
    Effect() = std::move(effect);
}

void StopSound() {
    if (Hooks().stop) {
        Hooks().stop();
        return;
    }
    if (auto& effect = Effect()) {
        effect->stop();
        effect.reset();
    }
}
