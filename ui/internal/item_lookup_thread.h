#pragma once
// Item lookups on threads of their own, answering a window.
#include "dui/core/win_types.h"
#include "ui/item_page_requests.h"

// Each lookup runs on a new detached thread, which posts WM_ITEM_PAGE_ANSWER with the answer
// to the window (the answer is freed when the window is gone).
ItemLookupStarter LookUpOnThreads(HWND window);
