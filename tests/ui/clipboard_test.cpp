// The clipboard: the desktop's by default, a store of the test's own when
// one is installed.
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// SetClipboardStore returns the store it replaces, nullptr when the desktop was in use, and
// Clipboard() then reads and writes only the installed store. So the desktop text set first must
// come back byte for byte once the store is removed again.
TEST(Clipboard, TextGoesToTheDesktopUnlessAStoreIsInstalled) {
    Clipboard()->SetAsText("desk\r\ntop \xC3\xA9");
    EXPECT_TRUE(Clipboard()->HasText());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "desk\r\ntop \xC3\xA9");
    EXPECT_EQ(Clipboard()->AsText(), "desk\r\ntop \xC3\xA9");

    TMemoryClipboardStore store;
    EXPECT_EQ(SetClipboardStore(&store), nullptr);
    // A fresh memory store starts empty, so HasText is false even though the desktop still holds
    // text.
    EXPECT_FALSE(Clipboard()->HasText());
    EXPECT_EQ(Clipboard()->AsText(), "");
    Clipboard()->SetAsText("mine");
    EXPECT_EQ(store.Text(), "mine");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "desk\r\ntop \xC3\xA9");

    EXPECT_EQ(SetClipboardStore(nullptr), &store);
    EXPECT_EQ(Clipboard()->AsText(), "desk\r\ntop \xC3\xA9");
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Clipboard()->HasText());
}

} // namespace
