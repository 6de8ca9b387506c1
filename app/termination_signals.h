#pragma once
// SIGTERM and SIGINT (a desktop logging out, a service manager, Ctrl+C in a terminal) end the
// browser the way its close button does, instead of killing it with its pages half-closed.
#include "dui/core/win_types.h"

// Posts WM_END_PROGRAM to the window when one of the signals arrives. UI thread, once, after
// the application object exists.
void EndOnTerminationSignals(HWND window);
