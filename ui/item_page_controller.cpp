#include "ui/item_page_controller.h"

#include <utility>

#include "engine/cef_webkit_ui.h"
#include "engine/engine_messages.h"
#include "service/account_state.h"
#include "ui/internal/item_lookup_thread.h"
#include "ui/item_hosts.h"
#include "ui/item_page_messages.h"

CItemPageController::CItemPageController(HWND window, ItemPagePlacement placement,
                                         FindView findView)
    : findView_(std::move(findView)),
      requests_(*this, LookUpOnThreads(window), std::move(placement)) {}

void CItemPageController::LookUp(int browserId, const std::u16string& url) {
    if (IsItemPageUrl(url)) requests_.Request(browserId, url, g_strPid.Get());
}

void CItemPageController::Forget(int browserId) { requests_.Drop(browserId); }

bool CItemPageController::HandleMessage(UINT uMsg, WPARAM, LPARAM lParam) {
    if (uMsg != WM_ITEM_PAGE_SCRIPT) return false;
    if (auto answer = TakePayload<ItemPageScript>(lParam)) requests_.Finish(*answer);
    return true;
}

void CItemPageController::RunItemPageScript(int browserId, const std::u16string& script) {
    if (CCefWebkitUI* view = findView_(browserId)) view->ExecuteJavaScript(script);
}
