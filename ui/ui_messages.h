#pragma once
// Messages of the browser window's own, beside the engine's.
#include "dui/core/window_messages.h"

// To the frame, wParam and lParam 0: the current tab or its title changed.
constexpr unsigned WM_UPDATE_TITLE = WM_USER + 200;
// To the frame, wParam and lParam 0: end the program as its close button does.
constexpr unsigned WM_END_PROGRAM = WM_USER + 201;
// To the frame, wParam and lParam 0: full screen on, or off again.
constexpr unsigned WM_TOGGLE_FULL_SCREEN = WM_USER + 202;
// To the frame, wParam and lParam 0: show the history window.
constexpr unsigned WM_SHOW_HISTORY = WM_USER + 203;
