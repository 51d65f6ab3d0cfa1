#include "platform/ui/Desktop.h"

#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QUrl>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>

namespace desktop_end {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Set by the first request to end; a signal that finds it set ends the
// process.
std::atomic_flag gRequested;
// The write end of the pipe through which a signal wakes the message loop.
volatile sig_atomic_t gWakeFd = -1;

void OnSignal(int sig) {
    if (gRequested.test_and_set())
        _exit(128 + sig);
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(gWakeFd, &byte, 1);
    errno = saved;
}

} // namespace desktop_end

struct TToolkitSession::EndRequests {
    std::function<void()> end;
    bool ran = false;
    int pipe[2] = {-1, -1};
    struct sigaction previous[desktop_end::kSignalCount] = {};
    bool installed[desktop_end::kSignalCount] = {};
    // Ends the connections to the application's session requests with this.
    QObject context;
    std::unique_ptr<QSocketNotifier> notifier;

    void Run() {
        if (ran)
            return;
        ran = true;
        try {
            end();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
        }
        // Whatever is still up (a notice box) does not keep the loop going.
        QCoreApplication::exit(0);
    }

    ~EndRequests() {
        for (int i = 0; i < desktop_end::kSignalCount; ++i)
            if (installed[i])
                sigaction(desktop_end::kSignals[i], &previous[i], nullptr);
        desktop_end::gWakeFd = -1;
        notifier.reset();
        for (int fd : pipe)
            if (fd >= 0)
                close(fd);
    }
};

TToolkitSession::TToolkitSession(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)) {}

TToolkitSession::~TToolkitSession() {
    end_.reset();
}

void TToolkitSession::OnEndRequest(std::function<void()> end) {
    if (end_)
        return;
    auto requests = std::make_unique<EndRequests>();
    EndRequests* r = requests.get();
    r->end = std::move(end);
    if (pipe2(r->pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        r->notifier = std::make_unique<QSocketNotifier>(r->pipe[0], QSocketNotifier::Read);
        QObject::connect(r->notifier.get(), &QSocketNotifier::activated, &r->context, [r] {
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
            if (sigaction(sig, nullptr, &r->previous[i]) != 0 ||
                r->previous[i].sa_handler == SIG_IGN)
                continue;
            r->installed[i] = sigaction(sig, &action, nullptr) == 0;
        }
    }
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(app_.get(), &QGuiApplication::commitDataRequest, &r->context,
                     [r](QSessionManager&) {
                         desktop_end::gRequested.test_and_set();
                         r->Run();
                     });
#endif
    end_ = std::move(requests);
}

void DesktopBeep() {
    QApplication::beep();
}

bool OpenDocument(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Qs(path)));
}
