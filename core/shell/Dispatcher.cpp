// The command registry of the main window and the rules by which a command
// opens its window.
#include "core/shell/Dispatcher.h"

#include "core/shell/Commands.h"

#include "platform/ui/Forms.h"

TDispatcher& MainDispatcher() {
    static TDispatcher dispatcher;
    return dispatcher;
}

void TDispatcher::Register(int tag, Getter instance, Store store, Factory create,
                           WindowRules rules) {
    Entry e;
    e.instance = std::move(instance);
    e.store = std::move(store);
    e.create = std::move(create);
    e.rules = rules;
    entries_[tag] = std::move(e);
}

void TDispatcher::RegisterAction(int tag, Action action) {
    Entry e;
    e.action = std::move(action);
    entries_[tag] = std::move(e);
}

void TDispatcher::RegisterProgramEditor(const std::string& className, EditorFactory create) {
    editorClass_ = className;
    editorFactory_ = std::move(create);
}

TForm* TDispatcher::CreateProgramEditor(const OpenContext& context, int number) const {
    return editorFactory_ ? editorFactory_(context, number) : nullptr;
}

void TDispatcher::Unregister(int tag) {
    entries_.erase(tag);
}

void TDispatcher::Clear() {
    entries_.clear();
    editorFactory_ = nullptr;
    editorClass_.clear();
}

bool TDispatcher::Has(int tag) const {
    if (tag == cmd::ProgramEditor)
        return HasProgramEditor();
    return entries_.count(tag) != 0;
}

bool TDispatcher::IsWindow(int tag) const {
    auto it = entries_.find(tag);
    return it != entries_.end() && !it->second.action;
}

TForm* TDispatcher::Live(TForm* form) {
    // A window whose deferred free is pending is on its way out: it is not
    // brought back, and a new one may take the pointer.
    return form && !form->Releasing() ? form : nullptr;
}

TForm* TDispatcher::OpenWindow(int tag) const {
    auto it = entries_.find(tag);
    if (it == entries_.end() || !it->second.instance)
        return nullptr;
    return Live(it->second.instance());
}

void TDispatcher::ShowNormal(TForm* form) {
    form->SetWindowState(wsNormal);
    form->Show();
    form->BringToFront();
}

TForm* TDispatcher::OpenManualWindowOtherThan(int tag) const {
    TForm* mine = OpenWindow(tag);
    for (const auto& [t, e] : entries_) {
        if (t == tag || !e.rules.manual || !e.instance)
            continue;
        TForm* f = Live(e.instance());
        if (f && f != mine)
            return f;
    }
    return nullptr;
}

DispatchOutcome TDispatcher::Dispatch(int tag, const OpenContext& context,
                                      const std::function<void(int)>& warn) {
    auto it = entries_.find(tag);
    if (it == entries_.end())
        return DispatchOutcome::NotRegistered;
    // Once the system has asked the program to end, no command opens a
    // window or starts an exchange: the close is on its way.
    if (Application->EndRequested())
        return DispatchOutcome::Ending;
    // Copy: a window's constructor may register or unregister commands.
    const Entry e = it->second;
    if (e.action) {
        e.action(context);
        return DispatchOutcome::ActionRun;
    }
    if (e.rules.modalEachTime) {
        TForm* f = e.create(context);
        if (!f)
            return DispatchOutcome::NotRegistered;
        e.store(f);
        f->ShowModal();
        return DispatchOutcome::ShownModal;
    }

    TForm* current = e.instance();
    if (current && current->Releasing()) {
        // The window is on its way out: its deferred free completes (and its
        // destroy clears the pointer) before a new one takes the pointer.
        Application->ProcessMessages();
        if (Application->EndRequested())
            return DispatchOutcome::Ending;
    }
    TForm* open = Live(e.instance());
    if (e.rules.manual && !open && OpenManualWindowOtherThan(tag)) {
        if (warn)
            warn(147);
        return DispatchOutcome::ManualRefused;
    }
    if (open && e.rules.closeTag1000First && open->Tag == 1000) {
        // The instance another window opened for its own use goes through its
        // normal close; the deferred free completes before a normal instance
        // takes the pointer. One that refuses to close stays and comes forward.
        open->Close();
        Application->ProcessMessages();
        // The end taken while it closed: nothing comes in its place.
        if (Application->EndRequested())
            return DispatchOutcome::Ending;
        open = Live(e.instance());
    }
    if (open) {
        ShowNormal(open);
        return DispatchOutcome::BroughtToFront;
    }
    TForm* f = e.create(context);
    if (!f)
        return DispatchOutcome::NotRegistered;
    e.store(f);
    ShowNormal(f);
    return DispatchOutcome::Created;
}
