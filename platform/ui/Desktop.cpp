#include "platform/ui/Desktop.h"

#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

TToolkitSession::TToolkitSession(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)) {}

TToolkitSession::~TToolkitSession() = default;

void DesktopBeep() {
    QApplication::beep();
}

bool OpenDocument(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Qs(path)));
}
