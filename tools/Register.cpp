#include "tools/Register.h"

#include "core/shell/Dispatcher.h"

void RegisterToolsWindows() {
    [[maybe_unused]] TDispatcher& d = MainDispatcher();
}
