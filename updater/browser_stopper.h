#pragma once
#include <chrono>
#include <functional>
#include <string>

// Sends WM_CLOSE to the top-level window of a class in another process, if there is one,
// and returns when it has been handled.
using CloseWindowOfClass = std::function<void(const std::u16string& className)>;

// Asks the browser's login and frame windows to close, then ends every PelloraExplorer process
// of this user as StopProcessesNamed does; returns once they have all ended.
void StopBrowser(const CloseWindowOfClass& closeWindow, std::chrono::milliseconds grace);

// SIGTERM to every process of this user whose executable is named `name`, which lets each
// end cleanly; SIGKILL to those still running after `grace`. Returns how many there were,
// once every one of them has ended (an ended child that nobody has waited for counts as
// ended), or after a further `grace` at most.
int StopProcessesNamed(const std::string& name, std::chrono::milliseconds grace);
