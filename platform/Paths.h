// Files and folders as the rest of the program sees them.
#pragma once

#include <string>
#include <string_view>

// The folder that holds the running executable, with a trailing '/'.
// Tests may point it elsewhere with SetExeDirOverride.
std::string ExeDir();
void SetExeDirOverride(const std::string& dir);
// The running executable's path: its name in ExeDir() ("Nutdesk" when the
// name cannot be read).
std::string ExePath();

// A file shipped beside the executable ("Language.gls", "Icons/x.png",
// "Help/help.html"), found without regard to the case of its name. When no
// such file exists the plain path is returned, so callers report it as usual.
std::string ShippedFile(std::string_view name);
