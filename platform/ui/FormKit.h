// What every window needs besides its controls: a global pointer that lets go
// of its window when the window is destroyed, the window's place kept in
// "Forms.gin", and a one-call maker for the controls of a form description.
#pragma once

#include "platform/ui/Forms.h"

#include <cstddef>
#include <memory>
#include <string>

// A global window pointer ("the open numerical monitor"). It is assigned the
// window as a plain pointer is and reads null from the moment the window's
// destruction begins (its OnDestroy runs with the pointer already null), so no
// window has to clear it by hand.
//
//     FormRef<TCNume> CNume;             // in the window's .cpp
//     extern FormRef<TCNume> CNume;      // in its header
//     if (!CNume) CNume = new TCNume(owner);
//     CNume->Show();
template <class T> class FormRef {
public:
    constexpr FormRef() = default;
    constexpr FormRef(std::nullptr_t) {}
    FormRef(const FormRef&) = delete;
    FormRef& operator=(const FormRef&) = delete;

    FormRef& operator=(T* form) {
        form_ = form;
        alive_ = form ? form->AliveFlag() : nullptr;
        return *this;
    }
    FormRef& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

    // The window, or null when none was set or it is being destroyed or gone.
    T* get() const {
        if (!alive_ || !*alive_ || form_->Destroying())
            return nullptr;
        return form_;
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    T* form_ = nullptr;
    std::shared_ptr<const bool> alive_;
};

// "Forms.gin" beside the executable (the name is built as "Forms." + "gin"):
// the windows' places and their own layout keys, one section per window.
std::string FormsFile();
// The same file in another folder (with or without a trailing '/').
std::string FormsFile(const std::string& folder);

// What a window keeps of its place: "FormTop" and "FormLeft", and for a
// sizeable window also "FormWidth" and "FormHeight".
enum class Placement { Position, PositionAndSize };

// Puts the window where the section of "Forms.gin" says. A missing place is
// 0, 0; a missing size, or one no window can have (outside 1..10000), keeps
// the size of the form description.
void RestorePlacement(TForm* form, const std::string& section,
                      Placement what = Placement::Position);
// Writes the window's place (and size) into the section while the window is
// in the normal state; a minimised or maximised window leaves the keys as
// they are. False when the file cannot be written.
bool SavePlacement(const TForm* form, const std::string& section,
                   Placement what = Placement::Position);

// One control of a form description in one call: owner, visual parent (null:
// set later), name and bounds. Components without a place (timers, menus)
// are made as before.
//
//     f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 8, 8, 280, 40);
template <class T>
T* MakeControl(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
               int width, int height) {
    auto* c = new T(owner);
    c->SetName(name);
    if (parent)
        c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}
