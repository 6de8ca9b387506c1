/*
 * Keeps, per browser, the token and URL of a list page whose badges script runs, and drives a
 * CListRequests that decides what to convert and when. Start resets the browser and injects the
 * script. Page messages carrying the right token either report cards to the requests or ask to
 * open or copy an answered item. The requests call back through the host interface: Convert runs a
 * conversion on a worker thread, FindCached asks the history store, Answered pushes badges into
 * the page and Wake arms a per-browser timer.
 */
#include "ui/list_page_controller.h"

#include <random>
#include <utility>

#include "dui/core/window_api.h"
#include "engine/cef_webkit_ui.h"
#include "platform/clock.h"
#include "service/account_state.h"
#include "ui/internal/list_conversion_thread.h"
#include "ui/item_hosts.h"
#include "ui/list_answer.h"
#include "ui/list_badge_script.h"
#include "ui/script_text.h"

namespace {

// A tab's wait is the timer of this number plus its browser id.
constexpr UINT_PTR kWaitTimerBase = 0x22000;
// The range spans 0x10000 ids, so browser ids 0 to 65535 map into it, and OnTimer claims only ids
// inside it.
constexpr UINT_PTR kWaitTimerEnd = 0x32000;

// Unguessable for the page, whose scripts cannot read the own world's variables.
std::u16string NewToken() {
    // Eight draws, each giving four hex digits from its low 16 bits, lowest nibble first; a draw
    // of 0x1234ABCD adds "dcba", for 32 digits in all.
    static std::random_device source;
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string token;
    for (int i = 0; i < 8; ++i) {
        uint32_t bits = source();
        for (int j = 0; j < 4; ++j, bits >>= 4) token += kDigits[bits & 0xF];
    }
    return token;
}

}  // namespace

CListPageController::CListPageController(HWND window, std::shared_ptr<CHistoryThread> history,
                                         int cacheMinutes, bool enabled, FindView findView,
                                         ListPageHooks hooks)
    : window_(window),
      history_(std::move(history)),
      cacheMs_(static_cast<int64_t>(cacheMinutes) * 60 * 1000),
      enabled_(enabled),
      findView_(std::move(findView)),
      hooks_(std::move(hooks)),
      requests_(*this) {}

void CListPageController::Start(int browserId, const std::u16string& url) {
    if (!enabled_ || !IsListPageUrl(url)) return;
    CCefWebkitUI* view = findView_(browserId);
    if (!view) return;
    // Stopping first drops the old page's conversions, timer and entry before the new one is set
    // up; its badges are not taken away here.
    Stop(browserId);
    ListPage& page = pages_[browserId];
    page.token = NewToken();
    page.url = url;
    // A new page number makes answers still on their way for the old page fail the number check in
    // the requests.
    requests_.Begin(browserId, g_strPid.Get());
    view->ExecuteJavaScriptInOwnWorld(ListBadgesScript(page.token));
}

void CListPageController::Stop(int browserId, bool takeBadgesAway) {
    requests_.Drop(browserId);
    KillTimer(window_, kWaitTimerBase + browserId);
    // With no list page recorded there is nothing to stop; otherwise the script is told to stop
    // only when asked.
    if (pages_.erase(browserId) == 0 || !takeBadgesAway) return;
    if (CCefWebkitUI* view = findView_(browserId))
        view->ExecuteJavaScriptInOwnWorld(StopBadgesScript());
}

void CListPageController::OnPageMessage(int browserId, const PageMessage& message) {
    const auto page = pages_.find(browserId);
    if (page == pages_.end()) return;
    const std::u16string& token = page->second.token;
    // Messages not marked as by the user are card reports, and the rest are badge clicks;
    // unreadable ones or ones with another token are dropped.
    if (!message.byUser) {
        if (const auto cards = ReadListReport(message.text, token))
            requests_.Report(browserId, *cards);
        return;
    }
    const std::optional<BadgeRequest> request = ReadBadgeRequest(message.text, token);
    const CListRequests::Item* item =
        request ? requests_.Find(browserId, request->itemId) : nullptr;
    // A click on an item that is unknown or not yet answered does nothing.
    if (!item || !item->answer) return;
    const HistoryRow record = ListItemRecord(*item->answer, item->card, page->second.url);
    if (request->action == BadgeAction::Copy) {
        if (hooks_.copy) hooks_.copy(record);
    } else if (!record.link.empty() && hooks_.openTab) {
        hooks_.openTab(record.link);
    }
}

bool CListPageController::OnTimer(UINT_PTR id) {
    if (id < kWaitTimerBase || id >= kWaitTimerEnd) return false;
    KillTimer(window_, id);
    // The browser id comes back from the timer id, e.g. 0x22005 gives browser 5.
    requests_.Resume(static_cast<int>(id - kWaitTimerBase));
    return true;
}

void CListPageController::Convert(const ListConversion& conversion) {
    ConvertOnThread(window_, conversion,
                    [this](const ListConversion& asked, const CachedConversion& answer) {
                        Converted(asked, answer);
                    });
}

void CListPageController::Converted(const ListConversion& conversion,
                                    const CachedConversion& answer) {
    // Also when its page has gone: the answer serves the next look at the item.
    if (history_ && MayCache(answer)) history_->KeepConversion(answer);
    // Finish ignores the answer when the browser now has another page number.
    requests_.Finish(conversion.browserId, conversion.page, answer);
}

void CListPageController::FindCached(int browserId, uint64_t page, const std::u16string& pid,
                                     const std::vector<int64_t>& itemIds) {
    // Called on the store's thread: it touches nothing of the controller's there, and the task
    // runs only while the window (and with it the controller) is there.
    auto answer = [this, window = window_, browserId, page,
                   itemIds](std::vector<CachedConversion> found) {
        PostTask(window, [this, browserId, page, itemIds, found = std::move(found)] {
            requests_.Cached(browserId, page, itemIds, found);
        });
    };
    if (!history_) {
        // Without a store every id comes back as not found, so each goes to the service.
        answer({});
        return;
    }
    // Only answers newer than the cache period count: with cacheMinutes 30 the cutoff is now minus
    // 1,800,000 ms.
    history_->FindConversions(pid, itemIds, UnixTimeMs() - cacheMs_, std::move(answer));
}

void CListPageController::Answered(int browserId, const std::vector<int64_t>& itemIds) {
    CCefWebkitUI* view = findView_(browserId);
    if (!view) return;
    std::vector<ListBadge> badges;
    for (int64_t id : itemIds) {
        const CListRequests::Item* item = requests_.Find(browserId, id);
        // Items without an answer are left out of the badges sent.
        if (item && item->answer) badges.push_back(BadgeOf(*item->answer, item->card));
    }
    view->ExecuteJavaScriptInOwnWorld(ShowBadgesScript(badges));
}

void CListPageController::Wake(int browserId, int delayMs) {
    // The delay is the page's current wait from the requests.
    SetTimer(window_, kWaitTimerBase + browserId, static_cast<UINT>(delayMs));
}
