#pragma once
// The client every browser is created with: it turns the engine's events into messages posted
// to the notification window, builds the context menu, replaces failed pages with an error page,
// turns pop-ups the user started into new-tab requests (and reports the others), hands
// addresses of outside programs to the desktop once the user agrees, and diverts downloads to the
// program's own download window. Every callback runs on the UI thread.
#include <functional>
#include <memory>
#include <vector>

#include "dui/core/win_types.h"
#include "engine/cef_menu_model.h"
#include "engine/engine_messages.h"

class CefBrowser;

class CCefClientHandler : public std::enable_shared_from_this<CCefClientHandler> {
public:
    // Hands an address the engine cannot load on; without one, the program's DesktopActions
    // (given to InitCef) open it.
    using ExternalOpener = std::function<void(const CefString& url)>;

    explicit CCefClientHandler(ExternalOpener openExternally = nullptr);

    // The window that receives the messages; without one (developer tools) nothing is posted.
    void SetNotificationWindow(HWND window) { notificationWindow_ = window; }
    // Entries of the window code at the end of the page's menu (not on a link or in a field);
    // choosing one posts WM_BROWSER_MENU_COMMAND. None by default.
    void SetPageMenuEntries(std::vector<CefMenuModel::Item> entries) {
        pageEntries_ = std::move(entries);
    }
    // Empty before OnAfterCreated and after OnBeforeClose.
    std::shared_ptr<CefBrowser> GetBrowser() const { return browser_; }
    // Closes the browser on the UI thread, from any thread.
    void CloseBrowser(std::shared_ptr<CefBrowser> browser, bool force);

    // Life span.
    void OnAfterCreated(std::shared_ptr<CefBrowser> browser);
    void OnBeforeClose(CefBrowser& browser);
    // Always true: the engine opens no window of its own; a URL becomes a new-tab request, for
    // a tab behind the current one when `background`.
    bool OnBeforePopup(CefBrowser& browser, const CefString& targetUrl, bool background = false);
    // A pop-up the page opened without a click of the user's: reported, not opened.
    void OnPopupBlocked(CefBrowser& browser, const CefString& targetUrl);

    // Display.
    void OnAddressChange(CefBrowser& browser, const CefString& url);
    // Matches of the text being found, and which one is current (from 1; 0 for none).
    void OnFindResult(CefBrowser& browser, int count, int activeMatch);
    // Ctrl+wheel over the page: notches up (positive, zoom in) or down.
    void OnZoomWheel(CefBrowser& browser, int steps);
    void OnTitleChange(CefBrowser& browser, const CefString& title);

    // Load events of the main frame.
    void OnLoadingStateChange(CefBrowser& browser, bool isLoading, bool canGoBack,
                              bool canGoForward);
    void OnLoadStart(CefBrowser& browser, const CefString& url);
    void OnLoadEnd(CefBrowser& browser, const CefString& url);
    void OnLoadError(CefBrowser& browser, int errorCode, const CefString& errorText,
                     const CefString& failedUrl);

    // Context menu.
    void OnBeforeContextMenu(CefBrowser& browser, const CefContextMenuParams& params,
                             CefMenuModel& model);
    // False lets the engine run its own command.
    bool OnContextMenuCommand(CefBrowser& browser, const CefContextMenuParams& params,
                              int commandId);

    // A script of the window code's in the page's own world said something (engine_messages.h).
    void OnPageMessage(CefBrowser& browser, PageMessage message);

    // Download: reported to the window, which saves it (or, for what the engine saves
    // itself, says where it goes).
    void OnBeforeDownload(CefBrowser& browser, DownloadRequest request);

    // A developer-tools window for the browser; an open one is raised instead.
    void ShowDevTools(CefBrowser& browser);

private:
    // Posts the payload with the message; the receiver owns it from then on. A payload whose
    // message does not reach the window is freed by the toolkit.
    template <typename Payload>
    void Post(UINT message, WPARAM wParam, std::unique_ptr<Payload> payload);

    ExternalOpener openExternally_;
    HWND notificationWindow_ = nullptr;
    std::vector<CefMenuModel::Item> pageEntries_;
    std::shared_ptr<CefBrowser> browser_;
};
