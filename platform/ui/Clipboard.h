// The desktop's clipboard, for text. The program reaches it through
// Clipboard(); behind it sits a store, the desktop's by default, which
// tests replace with one of their own (TMemoryClipboardStore).
#pragma once

#include <string>

class TClipboardStore {
public:
    virtual ~TClipboardStore() = default;
    virtual bool HasText() const = 0;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// A clipboard that lives in the process: nothing reaches the desktop.
class TMemoryClipboardStore : public TClipboardStore {
public:
    bool HasText() const override { return has_; }
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override {
        text_ = text;
        has_ = true;
    }

private:
    std::string text_;
    bool has_ = false;
};

class TClipboard {
public:
    // True when the clipboard holds text (an empty text counts as none).
    bool HasText() const;
    // The text (UTF-8); empty when it holds none.
    std::string AsText() const;
    void SetAsText(const std::string& text);
};

TClipboard* Clipboard();
// Installs a store; null restores the desktop's. Returns the previous one
// (null for the desktop's).
TClipboardStore* SetClipboardStore(TClipboardStore* store);
