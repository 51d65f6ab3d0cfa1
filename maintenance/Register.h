// The maintenance and diagnostic windows join the main window's dispatcher.
#pragma once

void RegisterMaintenanceWindows();
