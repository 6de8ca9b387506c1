#pragma once
// The UI thread's nested modal loops. Internal to the toolkit; UI thread only.
#include "dui/core/win_types.h"

namespace dui {

// Runs events until EndModalLoopsOf(owner) or QuitModalLoops; returns the code given there.
// A quit that arrived while no loop ran ends this one at once.
int RunModalLoop(HWND owner);
// The window went: its loops end with the code.
void EndModalLoopsOf(HWND owner, int code);
// WM_QUIT: every running loop ends with the code.
void QuitModalLoops(int code);

}  // namespace dui
