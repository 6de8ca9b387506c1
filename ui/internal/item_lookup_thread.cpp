#include "ui/internal/item_lookup_thread.h"

#include <thread>

#include "dui/core/window_api.h"
#include "ui/item_page_messages.h"

namespace {

void DropAnswer(WPARAM, LPARAM lParam) { delete reinterpret_cast<ItemPageAnswer*>(lParam); }

}  // namespace

ItemLookupStarter LookUpOnThreads(HWND window) {
    return [window](ItemLookup lookup) {
        std::thread([window, lookup = std::move(lookup)] {
            auto* answer = new ItemPageAnswer(LookUpItem(lookup));
            // The window frees it, or the drop does when the window is gone first.
            PostMessage(window, WM_ITEM_PAGE_ANSWER, 0, reinterpret_cast<LPARAM>(answer),
                        &DropAnswer);
        }).detach();
    };
}
