// The result windows join the main window's dispatcher.
#pragma once

void RegisterResultsWindows();
