/*
 * Keeps the handlers of each notice in a map keyed by an id that rises with every subscription, so
 * map order is subscription order. A Subscription holds the owner and id and erases that entry
 * when reset. The ids are shared by both maps, so Remove can erase from both.
 */
#include "core/shell/CollectionNotices.h"

#include <vector>

namespace {

// Calls every handler that is still subscribed when its turn comes.
template <class Map, class... Args> void Tell(const Map& handlers, Args... args) {
    // The ids are copied first and each one is looked up again, so erasing entries during a call
    // cannot break the loop. Handlers subscribed during a call are not called this round.
    std::vector<int> ids;
    ids.reserve(handlers.size());
    for (const auto& entry : handlers)
        ids.push_back(entry.first);
    for (int id : ids) {
        auto it = handlers.find(id);
        if (it == handlers.end())
            continue;
        // Calling a copy keeps the function alive if the handler's own entry is erased while it
        // runs.
        auto handler = it->second; // the handler may end its own subscription
        handler(args...);
    }
}

} // namespace

TCollectionNotices& CollectionNotices() {
    static TCollectionNotices notices;
    return notices;
}

TCollectionNotices::Subscription&
TCollectionNotices::Subscription::operator=(Subscription&& other) noexcept {
    // Reset ends this object's current subscription before it takes over the other's. Emptying the
    // other means its destructor removes nothing.
    if (this != &other) {
        Reset();
        owner_ = other.owner_;
        id_ = other.id_;
        other.owner_ = nullptr;
        other.id_ = 0;
    }
    return *this;
}

void TCollectionNotices::Subscription::Reset() {
    if (owner_)
        owner_->Remove(id_);
    owner_ = nullptr;
    id_ = 0;
}

TCollectionNotices::Subscription TCollectionNotices::OnResultStored(std::function<void()> handler) {
    // A single counter serves both maps, which keeps ids unique across them.
    const int id = nextId_++;
    results_[id] = std::move(handler);
    return Subscription(this, id);
}

TCollectionNotices::Subscription
TCollectionNotices::OnWaveStored(std::function<void(int spindle)> handler) {
    const int id = nextId_++;
    waves_[id] = std::move(handler);
    return Subscription(this, id);
}

void TCollectionNotices::ResultStored() const {
    Tell(results_);
}

void TCollectionNotices::WaveStored(int spindle) const {
    Tell(waves_, spindle);
}

void TCollectionNotices::Remove(int id) {
    results_.erase(id);
    waves_.erase(id);
}
