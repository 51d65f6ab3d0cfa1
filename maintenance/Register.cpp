#include "maintenance/Register.h"

#include "core/shell/Dispatcher.h"

void RegisterMaintenanceWindows() {
    [[maybe_unused]] TDispatcher& d = MainDispatcher();
}
