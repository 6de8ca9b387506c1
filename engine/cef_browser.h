#pragma once
// One engine browser: a page shown in a view of its own, with the identifier by which window
// code tells browsers apart. UI thread only; every operation does nothing once it has closed.
#include <QMetaObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine_messages.h"

class BrowserPage;
class BrowserView;
class CCefClientHandler;
class QWidget;

// Style of a browser inside the main window: child, visible, clip siblings and children, tab stop.
constexpr unsigned kBrowserChildStyle = 0x56010000;
// Style of a developer-tools window: visible, clip siblings and children, overlapped window.
constexpr unsigned kDevToolsWindowStyle = 0x16CF0000;

struct CefWindowInfo {
    unsigned style = 0;  // only WS_VISIBLE is acted on
    int x = 0;           // CW_USEDEFAULT leaves position or size to the window system
    int y = 0;
    int width = 0;
    int height = 0;
    QWidget* parent_window = nullptr;  // null: a top-level window
    std::u16string window_name;
};

enum cef_state_t { STATE_DEFAULT = 0, STATE_ENABLED, STATE_DISABLED };

struct CefBrowserSettings {
    std::u16string default_encoding;
    cef_state_t universal_access_from_file_urls = STATE_DEFAULT;
};

// Creates the browser after the events already queued; it reaches the client through
// OnAfterCreated, then loads the URL. False when no application object exists to queue on.
bool CreateBrowser(const CefWindowInfo& windowInfo, std::shared_ptr<CCefClientHandler> client,
                   const CefString& url, const CefBrowserSettings& settings);

class CefBrowser : public std::enable_shared_from_this<CefBrowser> {
public:
    CefBrowser(int identifier, BrowserView* view, BrowserPage* page,
               std::shared_ptr<CCefClientHandler> client);
    ~CefBrowser();
    CefBrowser(const CefBrowser&) = delete;
    CefBrowser& operator=(const CefBrowser&) = delete;

    int GetIdentifier() const { return identifier_; }
    std::shared_ptr<CCefClientHandler> GetClient() const { return client_; }
    // The engine's window of this browser; null once it is gone.
    QWidget* GetHostWindow() const;

    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    void Reload();
    void ReloadIgnoreCache();
    void StopLoad();
    // Text without a scheme is loaded as an http address; text that is no address loads nothing.
    void LoadURL(const CefString& url);
    // Shows the HTML as the page of the given URL.
    void LoadString(const CefString& html, const CefString& url);
    void ExecuteJavaScript(const CefString& code);
    // Runs the script in the main frame in the program's own world: it shares the page's
    // document, but not its script's variables and functions, nor the page's changes to them.
    // Its variables last as long as the document.
    void ExecuteJavaScriptInOwnWorld(const CefString& code);
    // Finds the text in the page and highlights every match: the first one for a new text,
    // the next (or, not `forward`, the previous) one for the same text again. The client hears
    // the count through OnFindResult. An empty text stops finding.
    void Find(const CefString& text, bool forward);
    void StopFinding();
    // The page's zoom as a factor (1.0 is 100 %).
    double GetZoomFactor() const;
    void SetZoomFactor(double factor);
    // The back/forward history with its current entry, as bytes that RestoreHistory takes back
    // (also in a later run of the program); restoring loads the current entry.
    std::string SaveHistory() const;
    void RestoreHistory(const std::string& history);
    // Gives the keyboard focus to the page.
    void SetFocus();
    // The engine's own context-menu commands (back, reload, editing, view source).
    void ExecuteMenuCommand(int commandId);
    // A developer-tools window for this browser; an open one is raised instead.
    void ShowDevTools(const CefWindowInfo& windowInfo, std::shared_ptr<CCefClientHandler> client,
                      const CefBrowserSettings& settings);
    // force: close at once; otherwise the page's unload handlers may keep it open.
    void CloseHost(bool force);
    // The page lets itself be closed. Only a close asked for by CloseHost goes ahead: which
    // tabs exist is the window code's business, not the page's (window.close()).
    void OnPageCloseRequested();

    // Closes every browser at once; for engine shutdown.
    static void CloseAll();

private:
    bool IsOpen() const;
    void Destroy();

    const int identifier_;
    QPointer<BrowserView> view_;
    QPointer<BrowserPage> page_;
    QPointer<BrowserView> devTools_;
    std::shared_ptr<CCefClientHandler> client_;  // the engine's reference
    QMetaObject::Connection pageGone_;
    // The engine drops a find asked for while another runs: the latest one waits its turn.
    bool findRunning_ = false;
    std::optional<std::pair<CefString, bool>> nextFind_;
    bool closing_ = false;
    bool closeAsked_ = false;
};
