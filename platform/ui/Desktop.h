// What a program asks of the desktop outside its own windows: the toolkit
// session of main(), the warning beep and opening a document (the help
// page) in the program the desktop keeps for it.
#pragma once

#include <memory>
#include <string>

class QApplication;

// The window toolkit for the life of main(): one per process, created
// before the first window and destroyed after the last.
class TToolkitSession {
public:
    TToolkitSession(int& argc, char** argv);
    ~TToolkitSession();
    TToolkitSession(const TToolkitSession&) = delete;
    TToolkitSession& operator=(const TToolkitSession&) = delete;

private:
    std::unique_ptr<QApplication> app_;
};

// The desktop's warning sound.
void DesktopBeep();

// Opens the local file at path as the desktop opens it (a web page in the
// browser); false when no program took it.
bool OpenDocument(const std::string& path);
