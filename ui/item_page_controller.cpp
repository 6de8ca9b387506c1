/*
 * Joins the tab views to the lookup queue. LookUp and Forget feed CItemPageRequests, the window's
 * answer messages go through HandleMessage to Finish, and the queue calls back ShowAnswer, which
 * runs the script, keeps the item per browser and updates the page menu entry.
 */
#include "ui/item_page_controller.h"

#include <utility>

#include "engine/cef_webkit_ui.h"
#include "engine/engine_messages.h"
#include "service/account_state.h"
#include "ui/internal/item_lookup_thread.h"
#include "ui/item_hosts.h"
#include "ui/item_page_messages.h"
#include "ui/promotion_text.h"

// requests_ is declared after findView_ and hooks_, so it is built only once they are ready. It
// receives this object as its view.
CItemPageController::CItemPageController(HWND window, ItemPagePlacement placement,
                                         FindView findView, ItemPageHooks hooks)
    : findView_(std::move(findView)),
      hooks_(std::move(hooks)),
      requests_(*this, LookUpOnThreads(window), std::move(placement)) {}

void CItemPageController::LookUp(int browserId, const std::u16string& url) {
    // Request gives false when the address has no id, so such a page keeps its menu unchanged. The
    // entry starts enabled only when an earlier answer for this browser left something to promote.
    if (!IsItemPageUrl(url) || !requests_.Request(browserId, url, g_strPid.Get())) return;
    const HistoryRow* item = PageItem(browserId);
    OfferCopy(browserId, item && CanPromote(*item));
}

void CItemPageController::Forget(int browserId) {
    requests_.Drop(browserId);
    // pageItemChanged fires only when an item was really removed, not for every page that goes.
    const bool hadItem = items_.erase(browserId) > 0;
    if (CCefWebkitUI* view = findView_(browserId)) view->SetPageMenuEntries({});
    if (hadItem && hooks_.pageItemChanged) hooks_.pageItemChanged(browserId);
}

bool CItemPageController::HandleMessage(UINT uMsg, WPARAM, LPARAM lParam) {
    if (uMsg != WM_ITEM_PAGE_ANSWER) return false;
    // The finished hook sees every answer, even one for a page that has gone, and sees it before
    // Finish decides whether the page shows it. The message counts as handled even when there is
    // no payload.
    if (auto answer = TakePayload<ItemPageAnswer>(lParam)) {
        if (hooks_.finished) hooks_.finished(answer->item);
        requests_.Finish(*answer);
    }
    return true;
}

const HistoryRow* CItemPageController::PageItem(int browserId) const {
    const auto found = items_.find(browserId);
    return found == items_.end() ? nullptr : &found->second;
}

void CItemPageController::ShowAnswer(const ItemPageAnswer& answer) {
    CCefWebkitUI* view = findView_(answer.browserId);
    // With the tab gone, the item is not stored either, so PageItem stays null for that browser.
    if (!view) return;
    view->ExecuteJavaScript(answer.script);
    items_[answer.browserId] = answer.item;
    OfferCopy(answer.browserId, CanPromote(answer.item));
    if (hooks_.pageItemChanged) hooks_.pageItemChanged(answer.browserId);
}

void CItemPageController::OfferCopy(int browserId, bool enabled) {
    if (CCefWebkitUI* view = findView_(browserId))
        view->SetPageMenuEntries({{MENU_ID_COPY_PROMOTION_TEXT, u"复制文案", enabled}});
}
