#pragma once
// Opening things the way the desktop does.
#include <string>

// A web address (or any "scheme://" or "mailto:" address) goes to the desktop's handler for
// it; an executable file is started directly with the parameters (split at blanks, in the
// given directory); any other existing file or folder opens in its usual application.
// False when nothing could be started.
bool ShellOpen(const std::u16string& target, const std::u16string& parameters = std::u16string(),
               const std::u16string& directory = std::u16string());
