// The program's composition root: the five shared objects that the globals
// `DBase`, `WinComms`, `Msge`, `Language` and `Utils` name. main() makes one
// TAppServices; the main window starts it when it is created (after its
// layout is loaded) and stops it when it is destroyed (after its child
// windows). Objects are created in the order of `Shared` and deleted in the
// reverse order.
//
// Tests use the same object (tests/support/ProgramFolder.h): start it up to
// the object a test needs, for example only the store.
#pragma once

class TAppServices {
public:
    // The start-up order.
    enum class Shared { Store = 1, Comms, Messages, Language, Utils };

    // Becomes the current services object (one at a time).
    TAppServices();
    // Stops and stops being current.
    ~TAppServices();
    TAppServices(const TAppServices&) = delete;
    TAppServices& operator=(const TAppServices&) = delete;

    // Creates, in order, every object up to `upTo` that does not exist yet,
    // each into its global pointer.
    void Start(Shared upTo = Shared::Utils);
    // Deletes what Start created, the last created first, and clears the
    // globals (the store saves its settings as it goes).
    void Stop();
    bool Started(Shared object) const { return started_ >= static_cast<int>(object); }

    // The object main() (or a test) made, or null.
    static TAppServices* Current();

private:
    int started_ = 0; // the last `Shared` created, 0: none
};
