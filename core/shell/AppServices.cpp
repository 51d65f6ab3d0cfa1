/*
 * Creates and deletes the five shared objects into their global pointers in the fixed order of
 * `Shared`. `started_` records the last one created, so Start can resume where it stopped and Stop
 * can unwind exactly what exists. The object registers itself as current while it lives.
 */
#include "core/shell/AppServices.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/store/DBase.h"

namespace {

TAppServices* g_current = nullptr;

template <class T> void Create(T*& global) {
    global = new T();
}

template <class T> void Delete(T*& global) {
    delete global;
    global = nullptr;
}

} // namespace

// Setting the current pointer unconditionally means a newer object replaces an older one; the
// destructor clears it only while it still points here.
TAppServices::TAppServices() {
    g_current = this;
}

TAppServices::~TAppServices() {
    Stop();
    if (g_current == this)
        g_current = nullptr;
}

TAppServices* TAppServices::Current() {
    return g_current;
}

void TAppServices::Start(Shared upTo) {
    const int last = static_cast<int>(upTo);
    // The loop begins after `started_`. Start(Store) followed by Start() therefore creates only
    // Comms through Utils, and an `upTo` not beyond `started_` creates nothing.
    for (int next = started_ + 1; next <= last; ++next) {
        switch (static_cast<Shared>(next)) {
        case Shared::Store:
            Create(DBase);
            break;
        case Shared::Comms:
            Create(WinComms);
            break;
        case Shared::Messages:
            Create(Msge);
            break;
        case Shared::Language:
            Create(Language);
            break;
        case Shared::Utils:
            Create(Utils);
            break;
        }
        // `started_` advances after each object, so Stop knows what exists at every step.
        started_ = next;
    }
}

void TAppServices::Stop() {
    // The loop counts down to 0, which is the reverse of Start. A second Stop, such as the one the
    // destructor makes, then does nothing.
    for (; started_ > 0; --started_) {
        switch (static_cast<Shared>(started_)) {
        case Shared::Utils:
            Delete(Utils);
            break;
        case Shared::Language:
            Delete(Language);
            break;
        case Shared::Messages:
            Delete(Msge);
            break;
        case Shared::Comms:
            Delete(WinComms);
            break;
        case Shared::Store:
            Delete(DBase);
            break;
        }
    }
}
