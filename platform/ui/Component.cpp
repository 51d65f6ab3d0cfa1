/*
 * Keeps the ownership tree of components: a component registers with its owner when constructed
 * and leaves it when destroyed, while an owner deletes what it still holds. InsertComponent moves
 * a component by first detaching it from any previous owner. A name already used by a sibling gets
 * a numeric suffix.
 */
#include "platform/ui/Component.h"

#include "platform/ui/Controls.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::string TObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // When demangling fails the raw mangled name is kept; otherwise "ns::TPanel" loses its prefix
    // below and gives "TPanel".
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // Classes of the layer and the program live in the global namespace; a
    // class in a namespace answers its last name.
    auto pos = name.rfind("::");
    if (pos != std::string::npos)
        name.erase(0, pos + 2);
    return name;
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Owned components are destroyed before this one leaves its owner's list.
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (c->name_ == name)
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
    // Inserting into the current owner does nothing, so components_ never holds the same component
    // twice.
    if (!c || c->owner_ == this)
        return;
    if (c->owner_)
        c->owner_->RemoveComponent(c);
    c->owner_ = this;
    components_.push_back(c);
}

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) {
        components_.erase(it);
        c->owner_ = nullptr;
    }
}

TControl* TComponent::AsControl() {
    return dynamic_cast<TControl*>(this);
}

void TComponent::Free() {
    BeforeDestruction();
    delete this;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        c->BeforeDestruction();
        // The handler may have deleted other components; take c out now.
        auto it = std::find(components_.begin(), components_.end(), c);
        if (it == components_.end())
            continue; // it went on its own
        components_.erase(it);
        // Clearing owner_ before delete keeps the child's destructor from calling RemoveComponent
        // on this list again.
        c->owner_ = nullptr;
        delete c;
    }
}

bool TComponent::NameTaken(const std::string& name) const {
    if (!owner_)
        return false;
    for (TComponent* c : owner_->components_)
        if (c != this && c->name_ == name)
            return true;
    return false;
}

void TComponent::SetName(const std::string& name) {
    // An empty name is always accepted, even when siblings share it.
    if (name.empty() || !NameTaken(name)) {
        name_ = name;
        return;
    }
    // Suffixes are tried from 1 upwards: with "Edit" and "Edit_1" taken, the result is "Edit_2".
    for (int n = 1;; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (!NameTaken(candidate)) {
            name_ = candidate;
            return;
        }
    }
}
