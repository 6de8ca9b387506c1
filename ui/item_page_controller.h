#pragma once
// The coupon and commission buttons of the item pages: decides which pages get them, asks the
// service away from the UI thread and puts the answer into the page it was asked for. The
// client area tells it what happens to its tabs. UI thread only.
#include <functional>
#include <string>

#include "dui/core/win_types.h"
#include "ui/item_page_requests.h"
#include "ui/item_page_view.h"

class CCefWebkitUI;

class CItemPageController : private IItemPageView {
public:
    // The view showing a browser, or null when no tab shows it any more.
    using FindView = std::function<CCefWebkitUI*(int browserId)>;

    // Lookups answer `window` with WM_ITEM_PAGE_SCRIPT, which it hands to HandleMessage.
    CItemPageController(HWND window, ItemPagePlacement placement, FindView findView);

    // A page has finished loading, or the user asks for its buttons again (the coupon button):
    // an item page is looked up, any other page is left alone.
    void LookUp(int browserId, const std::u16string& url);
    // The browser's page is going (a new load started, the tab closes): an answer on its way
    // is dropped.
    void Forget(int browserId);
    // True when the message was an item-page answer (consumed, payload freed).
    bool HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

private:
    void RunItemPageScript(int browserId, const std::u16string& script) override;

    FindView findView_;
    CItemPageRequests requests_;
};
