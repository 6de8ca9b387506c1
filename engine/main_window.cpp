/*
 * Defines the shared frame window handle, which is null until start-up sets it.
 */
#include "engine/main_window.h"

std::atomic<HWND> g_hMainWnd{nullptr};
