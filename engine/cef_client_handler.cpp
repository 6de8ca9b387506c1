/*
 * Implements the browser client. Each engine callback becomes a message posted to the notification
 * window; a payload is heap-allocated and travels as the LPARAM, and the receiver owns it from
 * then on. The handler also keeps the current browser between OnAfterCreated and OnBeforeClose. It
 * edits the context menu through BuildProgramMenu and the page entries, and settles load errors
 * through ChooseLoadErrorAction. Developer tools get a fresh handler that has no notification
 * window, so events from that window post nothing.
 */
#include "engine/cef_client_handler.h"

#include <QString>

#include "dui/core/window_api.h"
#include "engine/cef_browser.h"
#include "engine/internal/engine_context.h"
#include "engine/internal/load_error.h"
#include "platform/diag.h"

namespace {

// Converts UTF-16 text to UTF-8 through QString; used only for diagnostic output.
std::string Utf8(const CefString& text) { return QString::fromStdU16String(text).toStdString(); }

}  // namespace

CCefClientHandler::CCefClientHandler(ExternalOpener openExternally)
    : openExternally_(std::move(openExternally)) {}

template <typename Payload>
void CCefClientHandler::Post(UINT message, WPARAM wParam, std::unique_ptr<Payload> payload) {
    // Without a window, returning here lets the unique_ptr delete the payload.
    if (!notificationWindow_) return;
    // release() gives the pointer to the message; DropPayload<Payload> lets the toolkit delete it
    // as the right type if the message is never delivered.
    PostMessage(notificationWindow_, message, wParam, reinterpret_cast<LPARAM>(payload.release()),
                &DropPayload<Payload>);
}

void CCefClientHandler::CloseBrowser(std::shared_ptr<CefBrowser> browser, bool force) {
    if (!browser) return;
    // Off the UI thread the call posts itself and returns; the posted call passes this check and
    // closes the host.
    if (!IsUiThread()) {
        // The task keeps handler and browser alive until it has run.
        RunOnUiThread(
            [self = shared_from_this(), browser, force] { self->CloseBrowser(browser, force); });
        return;
    }
    browser->CloseHost(force);
}

void CCefClientHandler::OnAfterCreated(std::shared_ptr<CefBrowser> browser) {
    browser_ = std::move(browser);
    if (notificationWindow_) {
        // The identifier travels in WPARAM and no payload is needed, so LPARAM is 0.
        PostMessage(notificationWindow_, WM_BROWSER_CREATED, browser_->GetIdentifier(), 0);
    }
}

void CCefClientHandler::OnBeforeClose(CefBrowser& browser) {
    DiagPrint("CCefClientHandler::OnBeforeClose\n");
    // Clears browser_ only when the closing browser is the one held, so closing any other browser
    // keeps it.
    if (browser_.get() == &browser) browser_.reset();
}

bool CCefClientHandler::OnBeforePopup(CefBrowser&, const CefString& targetUrl, bool background) {
    // An empty target posts nothing, but the method still returns true, so no engine window opens
    // either way.
    if (!targetUrl.empty()) {
        Post(WM_BROWSER_OPEN_NEW_TAB, background ? kOpenInBackground : 0,
             std::make_unique<CefString>(targetUrl));
    }
    return true;
}

void CCefClientHandler::OnPopupBlocked(CefBrowser& browser, const CefString& targetUrl) {
    DiagPrint("CCefClientHandler::OnPopupBlocked:%s\n", Utf8(targetUrl).c_str());
    Post(WM_BROWSER_POPUP_BLOCKED, browser.GetIdentifier(), std::make_unique<CefString>(targetUrl));
}

void CCefClientHandler::OnAddressChange(CefBrowser& browser, const CefString& url) {
    Post(WM_BROWSER_ADDRESS_CHANGE, browser.GetIdentifier(), std::make_unique<CefString>(url));
}

void CCefClientHandler::OnFindResult(CefBrowser& browser, int count, int activeMatch) {
    Post(WM_BROWSER_FIND_RESULT, browser.GetIdentifier(),
         std::make_unique<FindResult>(FindResult{count, activeMatch}));
}

void CCefClientHandler::OnZoomWheel(CefBrowser& browser, int steps) {
    if (notificationWindow_) {
        // Steps go as the LPARAM itself, with no allocation; a negative value zooms out.
        PostMessage(notificationWindow_, WM_BROWSER_ZOOM_WHEEL, browser.GetIdentifier(), steps);
    }
}

void CCefClientHandler::OnTitleChange(CefBrowser& browser, const CefString& title) {
    Post(WM_BROWSER_TITLE_CHANGE, browser.GetIdentifier(), std::make_unique<CefString>(title));
}

void CCefClientHandler::OnLoadingStateChange(CefBrowser& browser, bool isLoading, bool canGoBack,
                                             bool canGoForward) {
    Post(WM_BROWSER_LOADING_STATE, browser.GetIdentifier(),
         std::make_unique<BrowserLoadingState>(
             BrowserLoadingState{isLoading, canGoBack, canGoForward}));
}

void CCefClientHandler::OnLoadStart(CefBrowser& browser, const CefString& url) {
    Post(WM_BROWSER_LOAD_START, browser.GetIdentifier(), std::make_unique<CefString>(url));
}

void CCefClientHandler::OnLoadEnd(CefBrowser& browser, const CefString& url) {
    Post(WM_BROWSER_LOAD_END, browser.GetIdentifier(), std::make_unique<CefString>(url));
}

void CCefClientHandler::OnLoadError(CefBrowser& browser, int errorCode, const CefString& errorText,
                                    const CefString& failedUrl) {
    // Each branch returns, so at most one of ignoring, opening outside or showing the error page
    // happens.
    switch (ChooseLoadErrorAction(errorCode, failedUrl)) {
        case LoadErrorAction::Ignore:
            return;
        case LoadErrorAction::OpenExternally:
            // Without a confirm action, or when the user declines, the address is dropped.
            if (!Engine().desktop.confirm ||
                !Engine().desktop.confirm(u"网页要打开外部程序：\n" + failedUrl +
                                          u"\n是否允许？")) {
                return;
            }
            // The opener given to the constructor comes first, then the desktop's; with neither,
            // nothing is opened.
            if (openExternally_) {
                openExternally_(failedUrl);
            } else if (Engine().desktop.openExternally) {
                Engine().desktop.openExternally(failedUrl);
            }
            return;
        case LoadErrorAction::ShowErrorPage:
            // The generated error page is loaded with failedUrl as its address.
            browser.LoadString(ErrorPageHtml(failedUrl, errorText, errorCode), failedUrl);
            return;
    }
}

void CCefClientHandler::OnBeforeContextMenu(CefBrowser&, const CefContextMenuParams& params,
                                            CefMenuModel& model) {
    BuildProgramMenu(params.typeFlags, model);
    // BuildProgramMenu has already run. Page entries are added only when there are some and the
    // click hit neither a link nor an editable field. Example: typeFlags PAGE|EDITABLE (1|32)
    // skips them.
    if (pageEntries_.empty() || (params.typeFlags & (CM_TYPEFLAG_LINK | CM_TYPEFLAG_EDITABLE)))
        return;
    model.AddSeparator();
    for (const CefMenuModel::Item& entry : pageEntries_)
        model.AddItem(entry.commandId, entry.label, entry.enabled);
}

bool CCefClientHandler::OnContextMenuCommand(CefBrowser& browser,
                                             const CefContextMenuParams& params, int commandId) {
    switch (commandId) {
        case MENU_ID_OPEN_IN_NEW_TAB:
            // WPARAM 0 carries no background flag, so the link opens as a foreground tab.
            Post(WM_BROWSER_OPEN_NEW_TAB, 0, std::make_unique<CefString>(params.linkUrl));
            return false;
        case MENU_ID_COPY_LINK_ADDRESS:
            // An empty link leaves the clipboard empty.
            if (Engine().desktop.copyText) Engine().desktop.copyText(params.unfilteredLinkUrl);
            return false;
        case MENU_ID_SHOW_DEVTOOLS:
            ShowDevTools(browser);
            return true;
        default:
            // Any other id is looked up among the page entries. A match is posted with the browser
            // id in WPARAM and the command in LPARAM. True is returned even when no window is set.
            for (const CefMenuModel::Item& entry : pageEntries_) {
                if (entry.commandId != commandId) continue;
                if (notificationWindow_) {
                    PostMessage(notificationWindow_, WM_BROWSER_MENU_COMMAND,
                                static_cast<WPARAM>(browser.GetIdentifier()),
                                static_cast<LPARAM>(commandId));
                }
                return true;
            }
            // An id that is neither handled above nor a page entry is left to the engine.
            return false;
    }
}

void CCefClientHandler::OnPageMessage(CefBrowser& browser, PageMessage message) {
    Post(WM_BROWSER_PAGE_MESSAGE, browser.GetIdentifier(),
         std::make_unique<PageMessage>(std::move(message)));
}

void CCefClientHandler::ShowDevTools(CefBrowser& browser) {
    CefWindowInfo windowInfo;
    windowInfo.style = kDevToolsWindowStyle;
    // CW_USEDEFAULT for position and size lets the system choose them.
    windowInfo.x = windowInfo.y = windowInfo.width = windowInfo.height = CW_USEDEFAULT;
    windowInfo.window_name = u"DevTools";
    // The new handler has no notification window, so events from the developer-tools browser post
    // nothing.
    browser.ShowDevTools(windowInfo, std::make_shared<CCefClientHandler>(), CefBrowserSettings());
}

void CCefClientHandler::OnBeforeDownload(CefBrowser& browser, DownloadRequest request) {
    DiagPrint("CCefClientHandler::OnBeforeDownload:%s\n", Utf8(request.url).c_str());
    // The request is moved into the payload; the window decides how it is saved.
    Post(WM_BROWSER_DOWNLOAD, browser.GetIdentifier(),
         std::make_unique<DownloadRequest>(std::move(request)));
}
