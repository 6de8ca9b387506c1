#pragma once
// The coupon and commission buttons of the item pages, and the items their lookups found:
// decides which pages get them, asks the service away from the UI thread, puts each answer
// into the page it was asked for and keeps that page's item, which the page's menu entry
// "复制文案" and the navigation bar's button copy as promotion text. The client area tells it
// what happens to its tabs. UI thread only.
#include <functional>
#include <map>
#include <string>

#include "dui/core/win_types.h"
#include "store/history_row.h"
#include "ui/item_page_requests.h"
#include "ui/item_page_view.h"

class CCefWebkitUI;

// The page menu's entry "复制文案" (WM_BROWSER_MENU_COMMAND).
constexpr int MENU_ID_COPY_PROMOTION_TEXT = 26800;

struct ItemPageHooks {
    // Every finished lookup, whether its page is still there or not.
    std::function<void(const HistoryRow& item)> finished;
    // The item of the browser's page changed: an answer reached it, or the page went.
    std::function<void(int browserId)> pageItemChanged;
};

class CItemPageController : private IItemPageView {
public:
    // The view showing a browser, or null when no tab shows it any more.
    using FindView = std::function<CCefWebkitUI*(int browserId)>;

    // Lookups answer `window` with WM_ITEM_PAGE_ANSWER, which it hands to HandleMessage.
    CItemPageController(HWND window, ItemPagePlacement placement, FindView findView,
                        ItemPageHooks hooks);

    // A page has finished loading, or the user asks for its buttons again (the coupon button):
    // an item page is looked up, and its menu offers "复制文案" (disabled until the answer
    // brings something to copy); any other page is left alone.
    void LookUp(int browserId, const std::u16string& url);
    // The browser's page is going (a new load started, the tab closes): an answer on its way
    // is dropped, and its item and menu entry go.
    void Forget(int browserId);
    // True when the message was an item-page answer (consumed, payload freed).
    bool HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The item of the browser's page once its lookup has answered; null before, and on every
    // other page.
    const HistoryRow* PageItem(int browserId) const;

private:
    void ShowAnswer(const ItemPageAnswer& answer) override;
    void OfferCopy(int browserId, bool enabled);

    FindView findView_;
    ItemPageHooks hooks_;
    CItemPageRequests requests_;
    std::map<int, HistoryRow> items_;
};
