/*
 * Start sets up libSM and an ICE listener, picks a local network id as the address and starts Loop
 * on its own thread. Loop alone makes the ICE and SM calls: it runs queued steps, then polls the
 * wake pipe, the listeners and the open connections, accepting new ones and processing messages,
 * which fires the Protocol callbacks. Public calls hand a lambda to Post, which queues it and
 * writes to the wake pipe, then block on changed_ until a callback updates registered_ or
 * savesDone_ under mutex_. The destructor stops and joins the thread before it tears down
 * connections and listeners.
 */
#include "tests/e2e/SessionManager.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

// `self` lets the static libSM callbacks reach the manager's mutex and counters; `client` holds
// one registered connection, and a later registration replaces it.
struct TestSessionManager::Protocol {
    TestSessionManager* self = nullptr;
    int listenCount = 0;
    IceListenObj* listen = nullptr;
    std::vector<IceConn> connections;
    SmsConn client = nullptr;

    // The client runs on this machine, under this user: it may connect
    // without a cookie.
    static Bool AnyLocalHost(char*) { return True; }

    // libSM calls this for each new SM connection; the mask tells it which of the filled callbacks
    // to dispatch, and returning 1 accepts the client.
    static Status NewClient(SmsConn, SmPointer data, unsigned long* mask, SmsCallbacks* cb,
                            char** failureReason) {
        auto* p = static_cast<Protocol*>(data);
        *failureReason = nullptr;
        // Zeroing leaves manager_data null for the callbacks that never read it; only the three
        // that cast `data` get `p`.
        std::memset(cb, 0, sizeof *cb);
        cb->register_client.callback = RegisterClient;
        cb->register_client.manager_data = p;
        cb->interact_request.callback = InteractRequest;
        cb->interact_done.callback = InteractDone;
        cb->save_yourself_request.callback = SaveYourselfRequest;
        cb->save_yourself_phase2_request.callback = Phase2Request;
        cb->save_yourself_done.callback = SaveYourselfDone;
        cb->save_yourself_done.manager_data = p;
        cb->close_connection.callback = CloseConnection;
        cb->close_connection.manager_data = p;
        cb->set_properties.callback = SetProperties;
        cb->delete_properties.callback = DeleteProperties;
        cb->get_properties.callback = GetProperties;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
                SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
                SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        return 1;
    }
    // previousId is ignored and a fresh id is always issued, with the fixed fallback when
    // generation fails; both strings are freed here. Setting registered_ under the lock wakes
    // WaitForClient.
    static Status RegisterClient(SmsConn conn, SmPointer data, char* previousId) {
        auto* p = static_cast<Protocol*>(data);
        char* id = SmsGenerateClientID(conn);
        char fallback[] = "1nutdesk-test-client";
        const Status ok = SmsRegisterClientReply(conn, id ? id : fallback);
        std::free(id);
        std::free(previousId);
        p->client = conn;
        std::lock_guard<std::mutex> lock(p->self->mutex_);
        p->self->registered_ = true;
        p->self->changed_.notify_all();
        return ok;
    }
    // Interaction is granted at once, as is phase 2 below, so a client that asks is never left
    // waiting.
    static void InteractRequest(SmsConn conn, SmPointer, int) { SmsInteract(conn); }
    static void InteractDone(SmsConn, SmPointer, Bool) {}
    static void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
    static void Phase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }
    // A count rather than a flag, so SaveYourself can wait for it to pass the value it read before
    // asking; the success flag is ignored.
    static void SaveYourselfDone(SmsConn, SmPointer data, Bool) {
        auto* p = static_cast<Protocol*>(data);
        std::lock_guard<std::mutex> lock(p->self->mutex_);
        ++p->self->savesDone_;
        p->self->changed_.notify_all();
    }
    // Forgetting the client makes later posted steps do nothing.
    static void CloseConnection(SmsConn conn, SmPointer data, int count, char** reasons) {
        auto* p = static_cast<Protocol*>(data);
        SmFreeReasons(count, reasons);
        if (p->client == conn)
            p->client = nullptr;
        SmsCleanUp(conn);
    }
    // Properties are discarded; each one and the array are freed here.
    static void SetProperties(SmsConn, SmPointer, int count, SmProp** props) {
        for (int i = 0; i < count; ++i)
            SmFreeProperty(props[i]);
        std::free(props);
    }
    static void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }
    // Answers a property request with none.
    static void GetProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

    // With shutdown negotiation off, the connection closes without asking the peer; removing it
    // stops Loop polling it.
    void Drop(IceConn c) {
        IceSetShutdownNegotiation(c, False);
        IceCloseConnection(c);
        connections.erase(std::remove(connections.begin(), connections.end(), c),
                          connections.end());
    }
};

TestSessionManager::~TestSessionManager() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // The byte wakes Loop out of poll at once instead of after its 200 ms timeout; joining comes
    // before protocol_ is touched, since Loop uses it.
    if (wake_[1] >= 0) {
        [[maybe_unused]] const ssize_t n = write(wake_[1], "x", 1);
    }
    if (thread_.joinable())
        thread_.join();
    if (protocol_) {
        // A copy, because Drop erases from the vector being walked.
        for (IceConn c : std::vector<IceConn>(protocol_->connections))
            protocol_->Drop(c);
        if (protocol_->listen)
            IceFreeListenObjs(protocol_->listenCount, protocol_->listen);
        delete protocol_;
    }
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
}

// When it fails part way, the thread is not started and the destructor frees what was made.
bool TestSessionManager::Start(std::string& error) {
    char text[256] = {};
    // A client that goes away is dropped (the library's own handler would
    // end this process).
    IceSetIOErrorHandler([](IceConn) {});
    protocol_ = new Protocol;
    protocol_->self = this;
    if (!SmsInitialize("nutdesk-test", "1.0", Protocol::NewClient, protocol_,
                       Protocol::AnyLocalHost, sizeof text, text)) {
        error = std::string("SmsInitialize: ") + text;
        return false;
    }
    if (!IceListenForConnections(&protocol_->listenCount, &protocol_->listen, sizeof text, text)) {
        error = std::string("IceListenForConnections: ") + text;
        return false;
    }
    for (int i = 0; i < protocol_->listenCount; ++i)
        IceSetHostBasedAuthProc(protocol_->listen[i], Protocol::AnyLocalHost);
    // Only the local socket is offered to the client.
    char* ids = IceComposeNetworkIdList(protocol_->listenCount, protocol_->listen);
    std::stringstream list(ids ? ids : "");
    std::free(ids);
    // Takes the first id starting with "local/" or "unix/": a list such as
    // "tcp/h:1234,local/h:/path" gives "local/h:/path".
    for (std::string id; std::getline(list, id, ',');)
        if (id.rfind("local/", 0) == 0 || id.rfind("unix/", 0) == 0) {
            address_ = id;
            break;
        }
    if (address_.empty()) {
        error = "no local socket to listen on";
        return false;
    }
    // Non-blocking lets Loop's drain stop once the pipe is empty and keeps Post's write from
    // blocking.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "pipe2 failed";
        return false;
    }
    // The thread starts last, once protocol_, address_ and wake_ are all set.
    thread_ = std::thread([this] { Loop(); });
    return true;
}

// fds is laid out as the wake pipe at 0, listeners at 1 to listenCount, then connections in order;
// the index arithmetic below depends on it.
void TestSessionManager::Loop() {
    Protocol& p = *protocol_;
    for (;;) {
        std::vector<std::function<void()>> steps;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                return;
            // Steps run outside the lock, so Post from another thread is not held up while a step
            // sends.
            steps.swap(steps_);
        }
        for (auto& step : steps)
            step();

        std::vector<pollfd> fds;
        fds.push_back({wake_[0], POLLIN, 0});
        for (int i = 0; i < p.listenCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(p.listen[i]), POLLIN, 0});
        for (IceConn c : p.connections)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        // On timeout or error the loop goes round again, rechecking stop_ and the queue.
        if (poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        if (fds[0].revents) {
            char bytes[16];
            // Draining every byte lets several Posts share one wake-up and keeps the pipe from
            // staying readable.
            while (read(wake_[0], bytes, sizeof bytes) > 0) {
            }
        }
        for (int i = 0; i < p.listenCount; ++i) {
            if (!fds[1 + i].revents)
                continue;
            IceAcceptStatus status;
            if (IceConn c = IceAcceptConnection(p.listen[i], &status))
                p.connections.push_back(c);
        }
        // A snapshot, because Drop erases from p.connections during the walk.
        const std::vector<IceConn> open = p.connections;
        for (size_t k = 0; k < open.size(); ++k) {
            if (!fds[1 + p.listenCount + k].revents)
                continue;
            // SM callbacks such as RegisterClient run inside this call, on this thread.
            const IceProcessMessagesStatus r = IceProcessMessages(open[k], nullptr, nullptr);
            if (r != IceProcessMessagesSuccess)
                p.Drop(open[k]);
        }
    }
}

// Steps run on Loop's next pass, in the order they were posted.
void TestSessionManager::Post(std::function<void()> step) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        steps_.push_back(std::move(step));
    }
    [[maybe_unused]] const ssize_t n = write(wake_[1], "x", 1);
}

// The predicate is checked with mutex_ held; the result is its final value, false when the timeout
// passes first.
bool TestSessionManager::WaitUntil(const std::function<bool()>& done,
                                   std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, done);
}

bool TestSessionManager::WaitForClient(std::chrono::milliseconds timeout) {
    return WaitUntil([this] { return registered_; }, timeout);
}

// With savesDone_ at 2 before the request, it waits for 3. Without a registered client the step
// does nothing and the wait times out.
bool TestSessionManager::SaveYourself(bool shutdown, std::chrono::milliseconds timeout) {
    int before = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        before = savesDone_;
    }
    Post([this, shutdown] {
        if (protocol_->client)
            SmsSaveYourself(protocol_->client, SmSaveBoth, shutdown ? True : False,
                            SmInteractStyleNone, False);
    });
    return WaitUntil([this, before] { return savesDone_ > before; }, timeout);
}

// Not waited for; with no client these posted steps do nothing.
void TestSessionManager::SaveComplete() {
    Post([this] {
        if (protocol_->client)
            SmsSaveComplete(protocol_->client);
    });
}

void TestSessionManager::ShutdownCancelled() {
    Post([this] {
        if (protocol_->client)
            SmsShutdownCancelled(protocol_->client);
    });
}

void TestSessionManager::Die() {
    Post([this] {
        if (protocol_->client)
            SmsDie(protocol_->client);
    });
}
