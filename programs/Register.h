// The program windows join the main window's dispatcher.
#pragma once

void RegisterProgramsWindows();
