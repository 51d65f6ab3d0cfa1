// Who hears of what the collection poll stored. A window that shows collected
// data subscribes while it is open (keep the subscription as a member: it
// ends with the window); core knows no monitor by name.
//
//     resultStored_ = CollectionNotices().OnResultStored([this] { RefreshNumerical(); });
#pragma once

#include <functional>
#include <map>

class TCollectionNotices {
public:
    // Ends the subscription when it goes (or is reset); movable, not copyable.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(TCollectionNotices* owner, int id) : owner_(owner), id_(id) {}
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { Reset(); }
        void Reset();

    private:
        TCollectionNotices* owner_ = nullptr;
        int id_ = 0;
    };

    // After a result was stored.
    [[nodiscard]] Subscription OnResultStored(std::function<void()> handler);
    // After a wave of the spindle (1..32) was stored.
    [[nodiscard]] Subscription OnWaveStored(std::function<void(int spindle)> handler);

    // Tell every subscriber, in the order they subscribed. A handler may end
    // its own or another subscription; one ended meanwhile is not called.
    void ResultStored() const;
    void WaveStored(int spindle) const;

private:
    void Remove(int id);

    int nextId_ = 1;
    std::map<int, std::function<void()>> results_;
    std::map<int, std::function<void(int)>> waves_;
};

// The program's one list (the collection poll tells it).
TCollectionNotices& CollectionNotices();
