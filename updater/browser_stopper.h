#pragma once
#include <functional>
#include <string>

// Sends WM_CLOSE to the top-level window of a class in another process, if there is one,
// and returns when it has been handled.
using CloseWindowOfClass = std::function<void(const std::u16string& className)>;

// Closes the browser's login and frame windows, a second apart, then ends every remaining
// PelloraExplorer process of this user by force.
void StopBrowser(const CloseWindowOfClass& closeWindow);

// SIGKILL to every process of this user whose executable is named `name`; how many.
int KillProcessesNamed(const std::string& name);
