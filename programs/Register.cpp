#include "programs/Register.h"

#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"

void RegisterProgramsWindows() {
    [[maybe_unused]] TDispatcher& d = MainDispatcher();
}
