#pragma once
// The skin control that shows one engine browser over its rectangle: it creates the browser,
// keeps its window in step with the control and offers the navigation the window code uses.
// Main thread only. Every operation does nothing until the browser exists (WM_BROWSER_CREATED)
// and after CloseBrowser.
#include <memory>
#include <string>
#include <vector>

#include "dui/controls/native_host_ui.h"
#include "engine/cef_menu_model.h"

class CefBrowser;
class CCefClientHandler;

class CCefWebkitUI : public CNativeHostUI {
public:
    // The browser is created with the events already queued, loads the URL and reports to
    // the window (the main window when none is given). The rectangle is in the window's client
    // coordinates.
    CCefWebkitUI(HWND hWnd, const std::u16string& url, int left, int top, int right, int bottom);
    // Releases the handler; the client area closes the browser first.
    ~CCefWebkitUI() override;

    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;
    void SetFocus() override;

    std::shared_ptr<CefBrowser> GetBrowser() const;
    // 0 while there is no browser.
    int GetBrowserId() const;
    // Stops a load in progress first.
    void LoadURL(const std::u16string& url);
    void GoBack();
    void GoForward();
    void Reload();
    void ReloadIgnoreCache();
    void StopLoad();
    // See CefBrowser: find, zoom, history, developer tools.
    void Find(const std::u16string& text, bool forward);
    void StopFinding();
    double GetZoomFactor() const;
    void SetZoomFactor(double factor);
    std::string SaveHistory() const;
    void RestoreHistory(const std::string& history);
    void ShowDevTools();
    // Runs the script in the main frame of the page shown.
    void ExecuteJavaScript(const std::u16string& code);
    // Runs the script in the program's own world of the page (CefBrowser), whose messages come
    // back as WM_BROWSER_PAGE_MESSAGE.
    void ExecuteJavaScriptInOwnWorld(const std::u16string& code);
    // The window code's entries at the end of the page's context menu, in place of the last
    // ones; an empty list takes them away. A chosen entry posts WM_BROWSER_MENU_COMMAND.
    void SetPageMenuEntries(std::vector<CefMenuModel::Item> entries);
    // Closes the browser and lets go of the handler; nothing while the browser is pending.
    void CloseBrowser();

private:
    std::shared_ptr<CCefClientHandler> m_handler;
};
