// What a program asks of the desktop outside its own windows: the toolkit
// session of main(), the system's request to end the program, the warning
// beep and opening a document (the help page) in the program the desktop
// keeps for it.
#pragma once

#include <functional>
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

    // The system asks the program to end: SIGTERM, SIGHUP or SIGINT (a
    // shutdown, `kill`, a closed terminal, Ctrl+C), or the desktop session's
    // request to save what it holds before a logout. `end` runs once, on
    // this thread: for a signal from the message loop (the signal handler
    // only wakes the loop), for the session within its request. It must ask
    // the user nothing; when it returns, the message loop ends, whatever
    // window is still up. Once the end has been asked for, a further signal
    // ends the process at once, without any of it. A signal ignored when the
    // program started (nohup) stays ignored. Called once, before the loop
    // runs.
    void OnEndRequest(std::function<void()> end);

private:
    struct EndRequests;
    std::unique_ptr<QApplication> app_;
    // Goes before the application object.
    std::unique_ptr<EndRequests> end_;
};

// The desktop's warning sound.
void DesktopBeep();

// Opens the local file at path as the desktop opens it (a web page in the
// browser); false when no program took it.
bool OpenDocument(const std::string& path);
