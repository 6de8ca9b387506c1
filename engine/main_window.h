#pragma once
// The browser's frame window: written once on the UI thread during start-up (and again by the
// frame while it initialises), read from any thread to post engine notifications to it.
#include <atomic>

#include "dui/core/win_types.h"

extern std::atomic<HWND> g_hMainWnd;
