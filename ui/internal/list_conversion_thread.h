#pragma once
// The list pages' conversions on threads of their own, answering on the window's thread.
#include <functional>

#include "dui/core/win_types.h"
#include "store/cached_conversion.h"
#include "ui/list_requests.h"

// Converts on a new detached thread (ConvertLink, with its one session refresh), then runs
// `done` with the answer as a task of the window's thread; nothing when the window is gone.
void ConvertOnThread(HWND window, ListConversion conversion,
                     std::function<void(const ListConversion&, const CachedConversion&)> done);
