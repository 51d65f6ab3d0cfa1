// A desktop session manager for the end-to-end tests: it speaks the X
// session management protocol (libSM over ICE) on a local socket, as the
// session manager of a desktop does, so that the program under test can be
// asked to save what it holds before a logout or at a checkpoint, be told
// that the logout was cancelled, and be told to die when the session ends.
// Everything the protocol does runs on a thread of its own; the calls below
// hand it the next step and wait for the client's answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestSessionManager {
public:
    TestSessionManager() = default;
    ~TestSessionManager();
    TestSessionManager(const TestSessionManager&) = delete;
    TestSessionManager& operator=(const TestSessionManager&) = delete;

    // Listens on a local socket; false with `error` when it cannot.
    bool Start(std::string& error);
    // The value of SESSION_MANAGER for a client (the local socket only).
    const std::string& Address() const { return address_; }

    // A client connected and registered.
    bool WaitForClient(std::chrono::milliseconds timeout);
    // Asks the client to save its data and its state (a checkpoint when
    // `shutdown` is false, the save before a logout when true) without
    // interaction, and waits until it says it is done. False when it did not
    // answer in time.
    bool SaveYourself(bool shutdown, std::chrono::milliseconds timeout);
    // After a save without shutdown: the save is complete.
    void SaveComplete();
    // After a save before a logout: the logout was cancelled (another
    // program refused it).
    void ShutdownCancelled();
    // The session ends: the client must go.
    void Die();

private:
    void Loop();
    // Runs `step` on the protocol thread.
    void Post(std::function<void()> step);
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    std::thread thread_;
    int wake_[2] = {-1, -1};
    std::string address_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::function<void()>> steps_;
    bool stop_ = false;
    bool registered_ = false;
    int savesDone_ = 0;

    // Protocol state, touched on the protocol thread only.
    struct Protocol;
    Protocol* protocol_ = nullptr;
};
