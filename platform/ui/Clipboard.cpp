/*
 * Routes the program's one TClipboard through whichever store is installed: a test's store once
 * SetClipboardStore has set one, otherwise a store that reads and writes the Qt application
 * clipboard. Each TClipboard call looks the store up again, so swapping stores takes effect on the
 * next call.
 */
#include "platform/ui/Clipboard.h"

#include "platform/ui/QtBridge.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The desktop's clipboard; without a running toolkit it holds nothing.
class DesktopClipboardStore : public TClipboardStore {
public:
    bool HasText() const override { return !Text().empty(); }
    std::string Text() const override {
        QClipboard* c = Board();
        return c ? Ss(c->text()) : std::string();
    }
    void SetText(const std::string& text) override {
        if (QClipboard* c = Board())
            c->setText(Qs(text));
    }

private:
    static QClipboard* Board() {
        return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
    }
};

DesktopClipboardStore g_desktop;
TClipboardStore* g_store = nullptr;
TClipboard g_clipboard;

// The store is chosen on every call, so setting g_store back to null falls back to the desktop
// store with no separate reset.
TClipboardStore& Store() {
    return g_store ? *g_store : g_desktop;
}

} // namespace

bool TClipboard::HasText() const {
    return Store().HasText();
}

std::string TClipboard::AsText() const {
    return Store().HasText() ? Store().Text() : std::string();
}

void TClipboard::SetAsText(const std::string& text) {
    Store().SetText(text);
}

TClipboard* Clipboard() {
    return &g_clipboard;
}

TClipboardStore* SetClipboardStore(TClipboardStore* store) {
    TClipboardStore* previous = g_store;
    g_store = store;
    return previous;
}
