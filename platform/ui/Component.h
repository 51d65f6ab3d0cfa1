// The root of the class tree: TObject (exact class name) and TComponent
// (ownership, names, tags).
#pragma once

#include "platform/ui/Types.h"

#include <string>
#include <vector>

class TControl;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    // The exact C++ class name of the object ("TPanel", "TAKeyN"). A class
    // derived from TPanel answers its own name, never "TPanel".
    std::string ClassName() const;
};

// A component is owned by another component (its Owner) and destroyed with
// it. The owner is independent of the visual parent: a window owned by the
// main window is destroyed with the main window whatever it is shown in.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    // Names are unique among the owner's components (and among all forms
    // for a form): a taken name gets "_1", "_2", ... appended.
    void SetName(const std::string& name);

    int Tag = 0;

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    // First owned component with exactly this name (letter case counts), or
    // null.
    TComponent* FindComponent(const std::string& name) const;
    template <class T> T* Find(const std::string& name) const {
        return dynamic_cast<T*>(FindComponent(name));
    }
    // Moves the component to another owner.
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);

    // Deletes the component after BeforeDestruction, so that a window's
    // OnDestroy still sees the whole window (use it rather than delete).
    void Free();
    // Runs while the object is still whole, before its destructors.
    virtual void BeforeDestruction() {}

    // True for a visual control (something with a font and a place on
    // screen).
    virtual bool IsVisualControl() const { return false; }
    TControl* AsControl();

protected:
    // Deletes every owned component, the last created first.
    void DestroyComponents();
    virtual bool NameTaken(const std::string& name) const;

private:
    TComponent* owner_ = nullptr;
    std::string name_;
    std::vector<TComponent*> components_;
};

inline bool IsVisualControl(const TComponent* c) {
    return c && c->IsVisualControl();
}
