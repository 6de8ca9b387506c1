/*
 * Wraps one engine browser as a skin control. The constructor builds a host widget with no
 * margins, hands it to CNativeHostUI and asks the engine for a browser inside it, with the client
 * handler as the only link to that browser. Every other method reaches the browser through the
 * handler and does nothing without one, returning a neutral value instead: id 0, zoom 1.0 or empty
 * history. CloseBrowser drops the handler, so from then on GetBrowser returns null and every call
 * becomes a no-op.
 */
#include "engine/cef_webkit_ui.h"

#include <QVBoxLayout>
#include <QWidget>
#include <utility>

#include "engine/cef_browser.h"
#include "engine/cef_client_handler.h"
#include "engine/main_window.h"

CCefWebkitUI::CCefWebkitUI(HWND hWnd, const std::u16string& url, int left, int top, int right,
                           int bottom)
    : m_handler(std::make_shared<CCefClientHandler>()) {
    // Notifications go to the given window, or to the main window when hWnd is null.
    m_handler->SetNotificationWindow(hWnd ? hWnd : g_hMainWnd.load());
    // The browser's window lives in a child window that the control keeps over its rectangle;
    // the layout makes the browser fill it whatever size it takes.
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    // With zero margins the layout gives the browser the host's whole area, so no strip of the
    // host shows around the page.
    layout->setContentsMargins(0, 0, 0, 0);
    SetNativeWidget(host);

    CefWindowInfo windowInfo;
    windowInfo.style = kBrowserChildStyle;
    // The size comes from the rectangle: left 10 and right 810 give a width of 800.
    windowInfo.width = right - left;
    windowInfo.height = bottom - top;
    windowInfo.parent_window = host;
    CefBrowserSettings settings;
    settings.default_encoding = u"UTF-8";
    // A local file reaches neither other files nor remote sites through script.
    settings.universal_access_from_file_urls = STATE_DISABLED;
    // The handler travels with the request so that it can hold the browser. GetBrowser asks the
    // handler, so every method below depends on the handler already having the browser.
    CreateBrowser(windowInfo, m_handler, url, settings);
}

CCefWebkitUI::~CCefWebkitUI() = default;

std::u16string CCefWebkitUI::GetClass() const { return u"CefWebkit"; }

void* CCefWebkitUI::GetInterface(const std::u16string& name) {
    // Only "CefWebkit" answers with this control; any other name goes on to the base class's
    // lookup.
    if (name == u"CefWebkit") return this;
    return CNativeHostUI::GetInterface(name);
}

void CCefWebkitUI::SetFocus() {
    // The control takes focus first, then the page inside it.
    CNativeHostUI::SetFocus();
    if (const auto browser = GetBrowser()) browser->SetFocus();
}

std::shared_ptr<CefBrowser> CCefWebkitUI::GetBrowser() const {
    // m_handler is null after CloseBrowser, which keeps every later call a no-op.
    return m_handler ? m_handler->GetBrowser() : nullptr;
}

int CCefWebkitUI::GetBrowserId() const {
    const auto browser = GetBrowser();
    return browser ? browser->GetIdentifier() : 0;
}

void CCefWebkitUI::LoadURL(const std::u16string& url) {
    if (const auto browser = GetBrowser()) {
        browser->StopLoad();
        browser->LoadURL(url);
    }
}

void CCefWebkitUI::GoBack() {
    const auto browser = GetBrowser();
    // It moves only when there is an entry to go back to; GoForward below does the same.
    if (browser && browser->CanGoBack()) browser->GoBack();
}

void CCefWebkitUI::GoForward() {
    const auto browser = GetBrowser();
    if (browser && browser->CanGoForward()) browser->GoForward();
}

void CCefWebkitUI::Reload() {
    if (const auto browser = GetBrowser()) browser->Reload();
}

void CCefWebkitUI::ReloadIgnoreCache() {
    if (const auto browser = GetBrowser()) browser->ReloadIgnoreCache();
}

void CCefWebkitUI::Find(const std::u16string& text, bool forward) {
    if (const auto browser = GetBrowser()) browser->Find(text, forward);
}

void CCefWebkitUI::StopFinding() {
    if (const auto browser = GetBrowser()) browser->StopFinding();
}

double CCefWebkitUI::GetZoomFactor() const {
    const auto browser = GetBrowser();
    // 1.0 is the unzoomed factor, reported while there is no browser.
    return browser ? browser->GetZoomFactor() : 1.0;
}

void CCefWebkitUI::SetZoomFactor(double factor) {
    if (const auto browser = GetBrowser()) browser->SetZoomFactor(factor);
}

std::string CCefWebkitUI::SaveHistory() const {
    const auto browser = GetBrowser();
    return browser ? browser->SaveHistory() : std::string();
}

void CCefWebkitUI::RestoreHistory(const std::string& history) {
    if (const auto browser = GetBrowser()) browser->RestoreHistory(history);
}

void CCefWebkitUI::ShowDevTools() {
    // The developer tools are opened through the handler, which is given the browser.
    if (const auto browser = GetBrowser()) m_handler->ShowDevTools(*browser);
}

void CCefWebkitUI::StopLoad() {
    if (const auto browser = GetBrowser()) browser->StopLoad();
}

void CCefWebkitUI::ExecuteJavaScript(const std::u16string& code) {
    if (const auto browser = GetBrowser()) browser->ExecuteJavaScript(code);
}

void CCefWebkitUI::ExecuteJavaScriptInOwnWorld(const std::u16string& code) {
    if (const auto browser = GetBrowser()) browser->ExecuteJavaScriptInOwnWorld(code);
}

void CCefWebkitUI::SetPageMenuEntries(std::vector<CefMenuModel::Item> entries) {
    if (m_handler) m_handler->SetPageMenuEntries(std::move(entries));
}

void CCefWebkitUI::CloseBrowser() {
    const auto browser = GetBrowser();
    if (!browser) return;
    // After the handler is told to close the browser it is dropped. A second CloseBrowser then
    // finds no browser and returns early.
    m_handler->CloseBrowser(browser, true);
    m_handler.reset();
}
