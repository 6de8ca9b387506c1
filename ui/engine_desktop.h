#pragma once
// The desktop the browser's engine is given: the toolkit's message box (owned by the foreground
// window), clipboard and opener.
#include "engine/desktop_actions.h"

DesktopActions BrowserDesktopActions();
