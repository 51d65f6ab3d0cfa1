// What a program asks of the desktop outside its own windows: the toolkit
// session of main(), the system's request to end the program, the warning
// beep and opening a document (the help page) in the program the desktop
// keeps for it.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QApplication;

// The system's request to end the program: SIGTERM, SIGHUP, SIGINT or
// SIGQUIT (a shutdown, `kill`, a closed terminal, Ctrl+C, Ctrl+\), or the
// desktop session's
// request to quit once it really ends. One watch at a time, made once the
// application object exists; the toolkit session of main() keeps one.
class TSystemEnd {
public:
    TSystemEnd();
    ~TSystemEnd();
    TSystemEnd(const TSystemEnd&) = delete;
    TSystemEnd& operator=(const TSystemEnd&) = delete;

    // `end` runs once, on this thread, from the message loop or from the
    // messages a window's work lets run (the signal handler only wakes the
    // loop). It must ask the user nothing and see to it that the program
    // ends: at once, or once the work under way has stopped
    // (TApplication::Exit ends the loop whatever window is still up).
    //
    // Signals come in pairs from a shutdown or the end of a login session
    // (SIGTERM, then SIGHUP) and from a closed terminal (SIGHUP, SIGCONT,
    // SIGHUP): once the end has begun, further SIGTERM and SIGHUP are
    // absorbed and the close goes on. Only a person's repeated key (a
    // second SIGINT or SIGQUIT after either) ends the process at once, by
    // that signal, without a core dump. A signal ignored when the program
    // started (nohup) stays ignored. Called once.
    void OnEndRequest(std::function<void()> end);

    // The signal that began the end (SIGINT, SIGQUIT, SIGTERM or SIGHUP); 0 when
    // none did (not yet, or the desktop session's request).
    static int EndSignal();

    struct Requests;

private:
    std::unique_ptr<Requests> r_;
};

// A program that Ctrl+C (or Ctrl+\) began to end ends by SIGINT (SIGQUIT,
// without a core dump) once its close is done, as a calling shell expects of
// a program that the key ended (a loop around it stops); otherwise it ends
// with `status`. Standard output and error are flushed first.
[[noreturn]] void EndProcessAsAsked(int status);

// The window toolkit for the life of main(): one per process, created
// before the first window and destroyed after the last.
class TToolkitSession {
public:
    TToolkitSession(int& argc, char** argv);
    ~TToolkitSession();
    TToolkitSession(const TToolkitSession&) = delete;
    TToolkitSession& operator=(const TToolkitSession&) = delete;

    // The system asks the program to end (see TSystemEnd::OnEndRequest).
    void OnEndRequest(std::function<void()> end);

    // The desktop session asks the program to save what it holds: before a
    // logout, which another program may still cancel, or at a checkpoint.
    // `save` runs within the request, asks nothing, and the program goes on;
    // it ends only when the session really ends it (OnEndRequest).
    void OnSessionSave(std::function<void()> save);

    // What the session manager's save request runs (also for tests, which
    // have no session manager).
    void SaveForSession();

private:
    std::unique_ptr<QApplication> app_;
    // Goes before the application object.
    std::unique_ptr<TSystemEnd> end_;
    std::function<void()> save_;
};

// The desktop's warning sound.
void DesktopBeep();

// Opens the local file at path as the desktop opens it (a web page in the
// browser); false when no program took it.
bool OpenDocument(const std::string& path);
