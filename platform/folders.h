#pragma once
// The user's and the system's folders. Every result ends with "/" unless it is empty.
#include <string>

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is set.
std::u16string AppDataFolder();
// $TMPDIR, else /tmp/.
std::u16string TempPath();
// The directory of the running executable.
std::u16string ExecutableDirectory();
// The running executable's full path.
std::u16string ExecutablePath();
