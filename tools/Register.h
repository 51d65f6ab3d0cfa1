// The tool, manual operation and controller settings windows join the main
// window's dispatcher.
#pragma once

void RegisterToolsWindows();
