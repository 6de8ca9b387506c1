/*
 * Runs each lookup on a new detached thread and posts its answer to the window. Ownership passes
 * to the message only when the post succeeds; otherwise the unique_ptr frees the answer.
 */
#include "item_lookup_thread.h"

#include <memory>
#include <thread>

#include "item_page_messages.h"
#include "window_api.h"

ItemLookupStarter LookUpOnThreads(HWND window) {
    return [window](ItemLookup lookup) {
        std::thread([window, lookup = std::move(lookup)] {
            auto answer = std::make_unique<ItemPageScript>(LookUpItem(lookup));
            if (PostMessage(window, WM_ITEM_PAGE_SCRIPT, 0,
                            reinterpret_cast<LPARAM>(answer.get()))) {
                answer.release();
            }
        }).detach();
    };
}
