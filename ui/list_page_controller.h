#pragma once
// The badges of the list pages: on every Taobao or Tmall search or shop page (when they are on),
// a script in the page's own world finds the item cards and draws a badge on each; this
// controller converts the items (the cache first, then the service on worker threads) and hands
// the answers back as badges. A click on a badge opens the item's link in a new tab, a right
// click copies its promotion text. UI thread only; the client area tells it what happens to its
// tabs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dui/core/win_types.h"
#include "engine/engine_messages.h"
#include "store/history_row.h"
#include "store/history_thread.h"
#include "ui/list_requests.h"

class CCefWebkitUI;

struct ListPageHooks {
    // A badge's link, to be opened in a new tab.
    std::function<void(const std::u16string& url)> openTab;
    // A badge's item, whose promotion text goes to the clipboard.
    std::function<void(const HistoryRow& item)> copy;
};

class CListPageController : private IListRequestsHost {
public:
    // The view showing a browser, or null when no tab shows it any more.
    using FindView = std::function<CCefWebkitUI*(int browserId)>;

    // Answers (conversions, the cache, the waits) come back to `window` as tasks and timers; the
    // cache is `history` (none without it), whose answers count for `cacheMinutes`.
    CListPageController(HWND window, std::shared_ptr<CHistoryThread> history, int cacheMinutes,
                        bool enabled, FindView findView, ListPageHooks hooks);

    bool Enabled() const { return enabled_; }
    // Turns the badges on or off; the client area then starts or stops its tabs' pages.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // A page has loaded: a list page gets its badges while they are on.
    void Start(int browserId, const std::u16string& url);
    // The browser's page is going (a new load, the tab closes): its conversions are dropped at
    // once. With `takeBadgesAway` (the badges turned off) its badges go too.
    void Stop(int browserId, bool takeBadgesAway = false);
    // What the page's badges script said (WM_BROWSER_PAGE_MESSAGE).
    void OnPageMessage(int browserId, const PageMessage& message);
    // True when the timer was one of a tab's waits (which is then over).
    bool OnTimer(UINT_PTR id);

private:
    void Convert(const ListConversion& conversion) override;
    void FindCached(int browserId, uint64_t page, const std::u16string& pid,
                    const std::vector<int64_t>& itemIds) override;
    void Answered(int browserId, const std::vector<int64_t>& itemIds) override;
    void Wake(int browserId, int delayMs) override;

    void Converted(const ListConversion& conversion, const CachedConversion& answer);

    struct ListPage {
        std::u16string token;  // carried by the page script's messages
        std::u16string url;
    };

    HWND window_;
    std::shared_ptr<CHistoryThread> history_;
    int64_t cacheMs_;
    bool enabled_;
    FindView findView_;
    ListPageHooks hooks_;
    CListRequests requests_;
    std::map<int, ListPage> pages_;
};
