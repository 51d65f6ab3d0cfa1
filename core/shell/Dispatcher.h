// The main window's command dispatcher: one registry from a menu command
// number (the tag of a menu item or tool button) to the window it opens or
// the action it runs.
//
// Feature folders register their windows here; core never includes them. A
// command nobody registered does nothing and its menu item stays disabled.
//
// How a feature folder joins (results/ as the example):
//   1. Write results/Register.h declaring `void RegisterResultsWindows();`
//      and define it in a .cpp of the library nd_results:
//
//          #include "core/shell/Dispatcher.h"
//          #include "results/ZTQMasterCNume.h"
//          void RegisterResultsWindows() {
//              TDispatcher& d = MainDispatcher();
//              d.RegisterWindow(cmd::MonitorNumerical, CNume, [](const OpenContext& c) {
//                  return new TCNume(c.owner);
//              });
//          }
//
//      A monitor hears of newly collected data by subscribing itself to
//      CollectionNotices() (core/shell/CollectionNotices.h).
//
//   2. The program (app/) calls Register<Folder>Windows() for every feature
//      folder that has a <folder>/Register.h, before the main window is
//      created. Tests call it themselves.
//
// The window's constructor must not store itself in the global pointer; the
// dispatcher does that with what the factory returns. The pointer is a
// FormRef (platform/ui/FormKit.h): it reads null once the window is destroyed.
#pragma once

#include "platform/ui/FormKit.h"

#include <functional>
#include <map>
#include <string>

class TForm;

// What a factory gets: the owner of the new window (the main window) and the
// main window's state that some windows take as an argument.
struct OpenContext {
    TForm* owner = nullptr;
    // The Debug menu is visible (the argument of TCMainI and TCM3jaT).
    bool debugMenuVisible = false;
};

// How the dispatcher treats a window command beyond "create when the pointer
// is null, then show normal and bring to the front".
struct WindowRules {
    // An open instance whose Tag is 1000 (opened by another window for its
    // own use) is closed first, pending messages run, and a normal one is
    // created (tables, judge tables, zones, tools).
    bool closeTag1000First = false;
    // One of the three manual windows (program execution, multi-spindle
    // execution, motor operation): asking for one while another is open shows
    // message 147 and opens nothing.
    bool manual = false;
    // A new window every time, shown modally.
    bool modalEachTime = false;
};

enum class DispatchOutcome {
    NotRegistered,  // nothing is registered for the tag: nothing happened
    Created,        // a new window was created and shown
    BroughtToFront, // the open window was shown normal and brought forward
    ManualRefused,  // another manual window is open: message 147 was shown
    ShownModal,     // a modal window ran and closed
    ActionRun,      // a registered action ran
    Ending,         // the system is ending the program: nothing was opened or run
};

class TDispatcher {
public:
    using Getter = std::function<TForm*()>;
    using Store = std::function<void(TForm*)>;
    using Factory = std::function<TForm*(const OpenContext&)>;
    using Action = std::function<void(const OpenContext&)>;

    // A window command. `instance` answers the global pointer, `store` sets
    // it; `create` constructs the window (owner: context.owner).
    void Register(int tag, Getter instance, Store store, Factory create, WindowRules rules = {});

    // The same for a window class with its global pointer (the pointer must
    // outlive the registry, as a global does).
    template <class T, class F>
    void RegisterWindow(int tag, FormRef<T>& pointer, F create, WindowRules rules = {}) {
        FormRef<T>* p = &pointer;
        Register(
            tag, [p]() -> TForm* { return *p; },
            [p](TForm* f) { *p = f ? dynamic_cast<T*>(f) : nullptr; },
            [create](const OpenContext& c) -> TForm* { return create(c); }, rules);
    }

    // A command that opens no window (for example a reset sent to the
    // controller after a question).
    void RegisterAction(int tag, Action action);

    // The program editor: several may be open at once; the list of command
    // cmd::ProgramEditor offers "New" and the open editors. `create` gets the number the
    // editor list hands over.
    using EditorFactory = std::function<TForm*(const OpenContext&, int number)>;
    void RegisterProgramEditor(const std::string& className, EditorFactory create);
    bool HasProgramEditor() const { return static_cast<bool>(editorFactory_); }
    const std::string& ProgramEditorClass() const { return editorClass_; }
    TForm* CreateProgramEditor(const OpenContext& context, int number) const;

    void Unregister(int tag);
    // Forgets every command (tests).
    void Clear();

    // True when the tag opens a window or runs an action.
    bool Has(int tag) const;
    bool IsWindow(int tag) const;
    // The open window of a window command (one on its way out counts as
    // closed), or null.
    TForm* OpenWindow(int tag) const;

    // Runs the command: see DispatchOutcome. `warn` shows a numbered warning
    // message (147).
    DispatchOutcome Dispatch(int tag, const OpenContext& context,
                             const std::function<void(int)>& warn);

private:
    struct Entry {
        Getter instance;
        Store store;
        Factory create;
        Action action;
        WindowRules rules;
    };
    static void ShowNormal(TForm* form);
    static TForm* Live(TForm* form);
    TForm* OpenManualWindowOtherThan(int tag) const;

    std::map<int, Entry> entries_;
    EditorFactory editorFactory_;
    std::string editorClass_;
};

// The program's one dispatcher.
TDispatcher& MainDispatcher();
