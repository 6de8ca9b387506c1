#pragma once
// Window messages of the item pages.
#include "dui/core/window_messages.h"

// wParam 0, lParam ItemPageAnswer* (item_lookup.h), owned by the receiver: a lookup's answer,
// posted by its worker thread.
constexpr unsigned WM_ITEM_PAGE_ANSWER = WM_USER + 300;
