/*
 * Runs one list-page conversion on a new detached thread: ConvertLink fills the privilege and the
 * commission rate, ConversionAnswer packs them with the status and the current time, and `done`
 * then runs as a task posted to the window.
 */
#include "ui/internal/list_conversion_thread.h"

#include <thread>
#include <utility>

#include "dui/core/window_api.h"
#include "platform/clock.h"
#include "service/link_conversion.h"
#include "ui/list_answer.h"

void ConvertOnThread(HWND window, ListConversion conversion,
                     std::function<void(const ListConversion&, const CachedConversion&)> done) {
    std::thread([window, conversion = std::move(conversion), done = std::move(done)] {
        PrivilegeResult privilege;
        float rate = 0;
        const ApiStatus status = ConvertLink(conversion.itemId, conversion.pid, privilege, rate);
        CachedConversion answer = ConversionAnswer(conversion.itemId, conversion.pid, status,
                                                   privilege, rate, UnixTimeMs());
        // The task holds its own copies of the conversion, the answer and `done`, because the
        // thread that built them ends right after posting.
        PostTask(window,
                 [conversion, answer = std::move(answer), done] { done(conversion, answer); });
    }).detach();
}
