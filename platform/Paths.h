// Files and folders as the rest of the program sees them.
#pragma once

#include <string>

// The folder that holds the running executable, with a trailing '/'.
// Tests may point it elsewhere with SetExeDirOverride.
std::string ExeDir();
void SetExeDirOverride(const std::string& dir);
