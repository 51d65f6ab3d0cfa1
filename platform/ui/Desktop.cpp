#include "platform/ui/Desktop.h"

#include "platform/ui/Forms.h"
#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef ND_HAVE_XCB
#include <xcb/xcb.h>
#endif

// A sanitizer's report ends the process without a signal (unless it is told
// to abort): its runtime is asked to pass on what the start kept first.
#if defined(__SANITIZE_ADDRESS__)
#define ND_SANITIZER_RUNTIME 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ND_SANITIZER_RUNTIME 1
#endif
#endif
#ifdef ND_SANITIZER_RUNTIME
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace desktop_end {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Set by the first request to end; later SIGTERM and SIGHUP find it set and
// are absorbed.
std::atomic_flag gRequested;
// The signal that set it (0: the session's request).
std::atomic<int> gFirstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// A person's keys received (SIGINT, SIGQUIT): the second one ends the
// process.
std::atomic<int> gInterrupts{0};
// The write end of the pipe through which a signal wakes the message loop.
volatile sig_atomic_t gWakeFd = -1;

void Wake() {
    const char byte = 1;
    const int fd = gWakeFd;
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
}

// Ctrl+C (SIGINT) and Ctrl+\ (SIGQUIT): a person at the terminal.
bool ByKey(int sig) {
    return sig == SIGINT || sig == SIGQUIT;
}

// Gives the signal its default action back (also from a signal handler).
// SIGQUIT's would leave a core dump of a program that nothing went wrong
// in: the process leaves none.
void DefaultAction(int sig) {
    if (sig == SIGQUIT) {
        prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
        const struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
}

void OnSignal(int sig) {
    const int saved = errno;
    if (ByKey(sig) && gInterrupts.fetch_add(1) > 0) {
        // Ctrl+C or Ctrl+\ once more while the close runs: the person wants
        // it gone now. The signal is blocked while this handler runs, so the
        // raised one waits and ends the process, with its default action, as
        // the handler returns; the parent sees a death by that signal.
        DefaultAction(sig);
        raise(sig);
    } else if (!gRequested.test_and_set()) {
        gFirstSignal = sig;
        Wake();
    }
    errno = saved;
}

} // namespace desktop_end

struct TSystemEnd::Requests : QObject {
    std::function<void()> end;
    bool ran = false;
    int pipe[2] = {-1, -1};
    struct sigaction previous[desktop_end::kSignalCount] = {};
    bool installed[desktop_end::kSignalCount] = {};
    std::unique_ptr<QSocketNotifier> notifier;

    void Run() {
        if (ran || !end)
            return;
        ran = true;
        try {
            end();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
        }
    }

    // The session's request to quit, once it really ends (a Quit event that
    // the program did not send itself while its main window is up), is an
    // end request like a signal: the close runs without questions instead
    // of the toolkit closing every window.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Quit || watched != qApp || !Application ||
            Application->Terminated())
            return false;
        TForm* main = Application->MainForm();
        if (!main || !main->Visible())
            return false;
        if (!desktop_end::gRequested.test_and_set()) {
            if (desktop_end::gWakeFd >= 0)
                desktop_end::Wake();
            else
                QTimer::singleShot(0, this, [this] { Run(); });
        }
        return true;
    }

    ~Requests() override {
        desktop_end::gWakeFd = -1;
        // Once the end has begun, a signal that comes while the process
        // winds down is absorbed (a second key still ends it) rather than
        // ending it by its default action.
        if (!desktop_end::gRequested.test())
            for (int i = 0; i < desktop_end::kSignalCount; ++i)
                if (installed[i])
                    sigaction(desktop_end::kSignals[i], &previous[i], nullptr);
        notifier.reset();
        for (int fd : pipe)
            if (fd >= 0)
                close(fd);
        if (qApp)
            qApp->removeEventFilter(this);
    }
};

TSystemEnd::TSystemEnd() : r_(std::make_unique<Requests>()) {
    // A new watch: no end has been asked of it yet.
    desktop_end::gRequested.clear();
    desktop_end::gFirstSignal = 0;
    desktop_end::gInterrupts = 0;
    if (qApp)
        qApp->installEventFilter(r_.get());
}

TSystemEnd::~TSystemEnd() = default;

void TSystemEnd::OnEndRequest(std::function<void()> end) {
    Requests* r = r_.get();
    if (r->end)
        return;
    r->end = std::move(end);
    if (pipe2(r->pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    r->notifier = std::make_unique<QSocketNotifier>(r->pipe[0], QSocketNotifier::Read);
    QObject::connect(r->notifier.get(), &QSocketNotifier::activated, r, [r] {
        char bytes[16];
        while (read(r->pipe[0], bytes, sizeof bytes) > 0) {
        }
        r->Run();
    });
    desktop_end::gWakeFd = r->pipe[1];
    struct sigaction action = {};
    action.sa_handler = desktop_end::OnSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : desktop_end::kSignals)
        sigaddset(&action.sa_mask, sig);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < desktop_end::kSignalCount; ++i) {
        const int sig = desktop_end::kSignals[i];
        if (sigaction(sig, nullptr, &r->previous[i]) != 0 || r->previous[i].sa_handler == SIG_IGN)
            continue;
        r->installed[i] = sigaction(sig, &action, nullptr) == 0;
    }
}

int TSystemEnd::EndSignal() {
    return desktop_end::gFirstSignal;
}

void EndProcessAsAsked(int status) {
    std::fflush(nullptr);
    if (const int sig = TSystemEnd::EndSignal(); desktop_end::ByKey(sig)) {
        desktop_end::DefaultAction(sig);
        sigset_t key;
        sigemptyset(&key);
        sigaddset(&key, sig);
        sigprocmask(SIG_UNBLOCK, &key, nullptr);
        raise(sig);
    }
    _exit(status);
}

namespace {

// While the toolkit starts: a display that does not answer (DISPLAY left
// from an ssh session whose forwarding is gone) or that refuses this user's
// key (sudo from a desktop session, XAUTHORITY naming no key) would end the
// program with the toolkit's words and its advice to reinstall it. The
// display is named instead in one line, with what to do, and the program
// ends with status 1. The X library writes a display's refusal to file
// descriptor 2 itself: what is written there while the toolkit starts,
// other than the toolkit's messages, is kept aside, read as the display's
// reason when the display fails, and otherwise passed on as it was once the
// toolkit has started.
//
// A library that crashes while the toolkit starts, or a sanitizer that finds
// a fault there, writes its report to descriptor 2 before the process dies:
// what was kept then goes to the standard error first, and descriptor 2 is
// the standard error again for what the dying process writes next. So a
// fatal signal (a fault, an abort), an exit() and a sanitizer's end pass on
// what was kept; only the program's own line about the display, after which
// it ends at once, holds back what was kept.
QtMessageHandler gStartMessages = nullptr;
bool gNoDisplay = false;
const char* gProgramName = "";
// The standard error itself while the toolkit starts, and what was written
// to descriptor 2 meanwhile (-1: nothing is kept). Read in signal handlers.
std::atomic<int> gErrors{-1};
std::atomic<int> gKept{-1};

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
// Each fatal signal's action before the start's (a sanitizer's, or the
// default).
struct sigaction gBeforeStart[kFatalCount] = {};
bool gStartHandles[kFatalCount] = {};

// The handler's own needs (a buffer of 4 KiB) and the signal frame.
constexpr size_t kAlternateStackSize = 64 * 1024;

// Gives the calling thread a stack for the start's fatal-signal handler to
// run on (SA_ONSTACK), so that a stack overflow has its report passed on as
// well, unless the thread has one already (a sanitizer's, which its runtime
// takes back itself as the thread ends). Answers the stack given (nullptr:
// none).
void* GiveAlternateStack() {
    stack_t now = {};
    if (sigaltstack(nullptr, &now) != 0 || (now.ss_flags & SS_DISABLE) == 0)
        return nullptr;
    void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAlternateStackSize);
        return nullptr;
    }
    return memory;
}

// Takes back what GiveAlternateStack() gave the calling thread.
void TakeBackAlternateStack(void* memory) {
    if (!memory)
        return;
    stack_t off = {};
    off.ss_flags = SS_DISABLE;
    if (sigaltstack(&off, nullptr) == 0)
        munmap(memory, kAlternateStackSize);
}

// What was kept, from `from` on.
std::string Kept(off_t from = 0) {
    std::string text;
    char buf[4096];
    ssize_t n;
    const int kept = gKept;
    for (off_t at = from; kept >= 0 && (n = pread(kept, buf, sizeof buf, at)) > 0; at += n)
        text.append(buf, static_cast<size_t>(n));
    return text;
}

// Safe in a signal handler.
void WriteAll(int fd, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

void WriteErrors(const std::string& text) {
    const int fd = gErrors;
    WriteAll(fd >= 0 ? fd : 2, text.data(), text.size());
}

// What was kept goes to the standard error, and descriptor 2 is the
// standard error again; the first caller does it (the start's end, a fatal
// signal's handler, exit(), a sanitizer's end). Safe in a signal handler.
// Answers the kept file, now the caller's to close (-1: none).
int PassOnKept() {
    const int kept = gKept.exchange(-1);
    const int errors = gErrors;
    if (kept < 0 || errors < 0)
        return -1;
    char buf[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(kept, buf, sizeof buf, at)) > 0; at += n)
        WriteAll(errors, buf, static_cast<size_t>(n));
    dup2(errors, 2);
    return kept;
}

// Whether the signal comes again by itself once its handler returns: the
// kernel raised it for an instruction that could not run (a bad address, an
// illegal instruction, a division by zero), and the instruction runs again.
// A signal sent (kill(), raise(), abort(), sigqueue()) does not, nor a trap
// that the kernel raises after the instruction (int3, a seccomp filter's
// SIGSYS, a single step), nor a machine check that no instruction waits on.
bool ComesAgainByItself(int sig, const siginfo_t* info) {
    if (info->si_code <= 0)
        return false;
    switch (sig) {
    case SIGSEGV:
    case SIGILL:
    case SIGFPE:
        return true;
    case SIGBUS:
        return info->si_code != BUS_MCEERR_AO;
    default:
        return false;
    }
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    const int saved = errno;
    PassOnKept();
    for (int i = 0; i < kFatalCount; ++i)
        if (kFatalSignals[i] == sig && gStartHandles[i])
            sigaction(sig, &gBeforeStart[i], nullptr);
    // The action before meets the signal: a fault's when the faulting
    // instruction runs again, so that a sanitizer's handler sees the fault
    // itself; any other's when this handler returns, sent once more while it
    // is blocked here.
    if (!ComesAgainByItself(sig, info))
        raise(sig);
    errno = saved;
}

void PassOnKeptAtExit() {
    PassOnKept();
}

#ifdef ND_SANITIZER_RUNTIME
void PassOnKeptAtSanitizersEnd() {
    PassOnKept();
}

// Tells every sanitizer runtime in the process what to run as it ends the
// process: GCC's address and undefined behaviour sanitizers each bring a
// runtime of their own, and the name binds to the first one only.
void SetSanitizersEnd(void (*end)()) {
    using Setter = void (*)(void (*)());
    std::vector<Setter> told;
    auto tell = [&](Setter set) {
        if (set && std::find(told.begin(), told.end(), set) == told.end()) {
            set(end);
            told.push_back(set);
        }
    };
    tell(__sanitizer_set_death_callback);
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, "san"))
                return 0;
            if (void* runtime = dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD)) {
                (*static_cast<decltype(tell)*>(data))(
                    reinterpret_cast<Setter>(dlsym(runtime, "__sanitizer_set_death_callback")));
                dlclose(runtime);
            }
            return 0;
        },
        &tell);
}
#endif

// Descriptor 2 is the standard error again, and what was kept is on it.
void StopKeeping() {
    if (gErrors < 0)
        return;
    std::fflush(stderr);
#ifdef ND_SANITIZER_RUNTIME
    SetSanitizersEnd(nullptr);
#endif
    for (int i = 0; i < kFatalCount; ++i) {
        struct sigaction now = {};
        if (gStartHandles[i] && sigaction(kFatalSignals[i], nullptr, &now) == 0 &&
            (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == OnFatalSignal)
            sigaction(kFatalSignals[i], &gBeforeStart[i], nullptr);
        gStartHandles[i] = false;
    }
    const int kept = PassOnKept();
    if (kept >= 0)
        close(kept);
    close(gErrors.exchange(-1));
}

// Forgets what was kept from `at` on; what is written next is kept there.
void ForgetKeptFrom(off_t at) {
    const int kept = gKept;
    if (kept >= 0 && ftruncate(kept, at) == 0)
        lseek(kept, at, SEEK_SET);
}

void StartKeeping() {
    const int errors = fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int kept = memfd_create("nutdesk-start", MFD_CLOEXEC);
    if (errors < 0 || kept < 0 || dup2(kept, 2) != 2) {
        for (int fd : {errors, kept})
            if (fd >= 0)
                close(fd);
        return;
    }
    gErrors = errors;
    gKept = kept;
    static const bool atExit = std::atexit(PassOnKeptAtExit) == 0;
    (void)atExit;
#ifdef ND_SANITIZER_RUNTIME
    SetSanitizersEnd(PassOnKeptAtSanitizersEnd);
#endif
    // The thread that starts the toolkit keeps its stack for the program's
    // life: it is the main thread, and a handler set later may run on it.
    GiveAlternateStack();
    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int i = 0; i < kFatalCount; ++i)
        gStartHandles[i] = sigaction(kFatalSignals[i], nullptr, &gBeforeStart[i]) == 0 &&
                           gBeforeStart[i].sa_handler != SIG_IGN &&
                           sigaction(kFatalSignals[i], &action, nullptr) == 0;
}

// `reason`: the display's own words for its refusal (empty: it does not
// answer).
void SayNoDisplay(const std::string& reason) {
    const char* value = std::getenv("DISPLAY");
    const std::string display = value && *value ? value : "(none)";
    std::string said = std::string(gProgramName) + ": the display " + display;
    if (reason.empty()) {
        said += " does not answer (is its X server or ssh forwarding gone?). Set DISPLAY to a "
                "display that answers, or start the program through scripts/run.sh, which "
                "gives it a virtual display.\n";
    } else {
        const char* keys = std::getenv("XAUTHORITY");
        said += " refuses the connection (" + reason + "): no key in " +
                (keys && *keys ? keys : "~/.Xauthority") +
                " lets this user in. Start the program as the display's user (not through "
                "sudo), or set XAUTHORITY to that user's key file.\n";
    }
    WriteErrors(said);
}

void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.contains(QLatin1String("could not connect to display"))) {
        gNoDisplay = true;
        return; // said below, in the program's words
    }
    if (type == QtFatalMsg && gNoDisplay) {
        // The reason on one line: its runs of blanks and line ends made
        // single spaces.
        SayNoDisplay(QString::fromLocal8Bit(Kept()).simplified().toStdString());
        _exit(1);
    }
    // The toolkit's words about the platform plugin that then failed.
    if (gNoDisplay && context.category && std::strcmp(context.category, "qt.qpa.plugin") == 0)
        return;
    if (type == QtFatalMsg)
        StopKeeping(); // nothing kept is lost when the toolkit aborts
    if (!gStartMessages) {
        WriteErrors(qFormatLogMessage(type, context, text).toStdString() + "\n");
        return;
    }
    // The handler before this one writes to descriptor 2 (the toolkit's own
    // does): what it writes is passed on at once, and not kept.
    const off_t before = gKept >= 0 ? lseek(gKept, 0, SEEK_END) : -1;
    gStartMessages(type, context, text);
    if (before >= 0 && gKept >= 0) {
        const std::string written = Kept(before);
        ForgetKeptFrom(before);
        WriteErrors(written);
    }
}

#ifdef ND_HAVE_XCB
// Whether the toolkit connects to the X display that DISPLAY names: the X
// platform is the first one asked for (-platform, else QT_QPA_PLATFORM), or
// none is asked for and no Wayland display is at hand to go first; no
// -display names another display.
bool ToolkitUsesDisplay(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    std::string platforms = asked ? asked : "";
    for (int i = 1; i < argc && argv[i]; ++i) {
        const char* arg = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (std::strcmp(arg, "-display") == 0)
            return false;
        if (std::strcmp(arg, "-platform") == 0 && i + 1 < argc && argv[i + 1])
            platforms = argv[++i];
    }
    if (platforms.empty()) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        return !wayland || !*wayland;
    }
    std::string first = platforms.substr(0, platforms.find(';'));
    first = first.substr(0, first.find(':')); // without the platform's arguments
    for (char& c : first)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return first == "xcb";
}

// How long a display may take to answer before it is taken for one that
// never will. A display answers in milliseconds, and in well under a second
// on a machine with every core busy; a person still learns within seconds
// that the program will not start.
constexpr std::chrono::seconds kDisplayAnswers{10};

// The check's connection, held until the toolkit has its own: an X server
// that resets once its last client has left (Xvfb, a bare X server) drops a
// connection that comes as the reset begins, and the toolkit connects right
// after the check. Set by the check's thread, which is not waited on when
// the display does not answer.
std::atomic<xcb_connection_t*> gCheckConnection{nullptr};

// A display that takes the connection and never answers (an ssh forwarding
// whose far end is gone) would keep the toolkit waiting at its start for
// ever, without a word. The X library connects first, in a thread of its
// own that is not waited on past the limit (the library goes on waiting when
// a signal interrupts it; Ctrl+C, whose default action no handler has
// replaced yet, still ends the program at once by SIGINT). When the display
// has not answered within the limit, it is named in the line of a display
// that does not answer and the program ends with status 1. A display
// that answers, refuses or cannot be reached is left to the toolkit, as
// before; what the library writes on descriptor 2 meanwhile, which is kept
// aside by then, is forgotten (the toolkit's own connection meets the same).
// A display that took the check's connection keeps it until
// ReleaseCheckConnection().
void EndUnlessTheDisplayAnswers(std::chrono::milliseconds limit) {
    int done[2];
    if (pipe2(done, O_CLOEXEC) != 0)
        return;
    std::thread attempt;
    try {
        attempt = std::thread([end = done[1]] {
            void* const stack = GiveAlternateStack();
            gCheckConnection = xcb_connect(nullptr, nullptr);
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(end, &byte, 1);
            TakeBackAlternateStack(stack);
        });
    } catch (const std::exception&) {
        // No thread: the toolkit finds out itself.
    }
    const auto until = std::chrono::steady_clock::now() + limit;
    int n = -1;
    while (attempt.joinable()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{done[0], POLLIN, 0};
        n = poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (n >= 0 || errno != EINTR)
            break;
    }
    ForgetKeptFrom(0);
    if (n > 0 || !attempt.joinable()) {
        if (attempt.joinable())
            attempt.join();
        close(done[0]);
        close(done[1]);
        xcb_connection_t* connection = gCheckConnection;
        if (connection && xcb_connection_has_error(connection))
            xcb_disconnect(gCheckConnection.exchange(nullptr));
        return;
    }
    // The attempt waits on, and its pipe stays open for it.
    attempt.detach();
    if (n < 0)
        return; // nothing could be told: the toolkit finds out itself
    SayNoDisplay("");
    _exit(1);
}

// Once the toolkit has connected (or failed to).
void ReleaseCheckConnection() {
    if (xcb_connection_t* connection = gCheckConnection.exchange(nullptr))
        xcb_disconnect(connection);
}
#endif

std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv) {
    const char* slash = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
    gProgramName = slash ? slash + 1 : (argc > 0 && argv[0] ? argv[0] : "");
    StartKeeping();
#ifdef ND_HAVE_XCB
    if (ToolkitUsesDisplay(argc, argv))
        EndUnlessTheDisplayAnswers(kDisplayAnswers);
#endif
    gStartMessages = qInstallMessageHandler(StartupMessage);
    struct Restore {
        ~Restore() {
#ifdef ND_HAVE_XCB
            ReleaseCheckConnection();
#endif
            qInstallMessageHandler(gStartMessages);
            StopKeeping();
        }
    } restore;
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

TToolkitSession::TToolkitSession(int& argc, char** argv)
    : app_(StartToolkit(argc, argv)), end_(std::make_unique<TSystemEnd>()) {
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(app_.get(), &QGuiApplication::commitDataRequest, app_.get(),
                     [this](QSessionManager&) { SaveForSession(); });
#endif
}

TToolkitSession::~TToolkitSession() {
    end_.reset();
}

void TToolkitSession::OnEndRequest(std::function<void()> end) {
    end_->OnEndRequest(std::move(end));
}

void TToolkitSession::OnSessionSave(std::function<void()> save) {
    save_ = std::move(save);
}

void TToolkitSession::SaveForSession() {
    if (!save_)
        return;
    try {
        save_();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
    }
}

void DesktopBeep() {
    QApplication::beep();
}

bool OpenDocument(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Qs(path)));
}
