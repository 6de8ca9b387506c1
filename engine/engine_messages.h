#pragma once
// What the engine tells the window code: messages posted to the notification window, their
// payloads and the program's own context-menu commands. Every payload is allocated by the
// poster and belongs to the receiver, which deletes it after use, also when no tab matches.
// The poster posts it with its drop function (PostMessage of window_api.h), which frees it
// when the message never reaches the window.
#include <cstddef>
#include <memory>
#include <string>

#include "dui/core/win_types.h"
#include "dui/core/window_messages.h"
#include "engine/engine_download.h"

// The engine's text type as it travels inside window messages.
using CefString = std::u16string;

// wParam browser id, lParam CefString* with the main frame's URL.
constexpr unsigned WM_BROWSER_LOAD_START = WM_USER + 6100;
// wParam browser id, lParam CefString* with the main frame's URL.
constexpr unsigned WM_BROWSER_LOAD_END = WM_USER + 6101;
// wParam browser id, lParam BrowserLoadingState*.
constexpr unsigned WM_BROWSER_LOADING_STATE = WM_USER + 6102;
// wParam 0 or kOpenInBackground, lParam CefString* with the URL to open in a new tab (after the
// current one; the new tab is shown unless it opens in the background).
constexpr unsigned WM_BROWSER_OPEN_NEW_TAB = WM_USER + 6106;
constexpr WPARAM kOpenInBackground = 1;
// wParam browser id, lParam CefString* with the new address.
constexpr unsigned WM_BROWSER_ADDRESS_CHANGE = WM_USER + 6110;
// wParam browser id, lParam CefString* with the new title.
constexpr unsigned WM_BROWSER_TITLE_CHANGE = WM_USER + 6111;
// wParam browser id, lParam 0.
constexpr unsigned WM_BROWSER_CREATED = WM_USER + 6112;
// wParam browser id, lParam DownloadRequest*.
constexpr unsigned WM_BROWSER_DOWNLOAD = WM_USER + 6120;
// wParam browser id, lParam CefString* with the address of a pop-up the page opened on its own
// (without a click of the user's), which the engine did not open.
constexpr unsigned WM_BROWSER_POPUP_BLOCKED = WM_USER + 6130;
// wParam browser id, lParam FindResult*: how a find in the page came out.
constexpr unsigned WM_BROWSER_FIND_RESULT = WM_USER + 6131;
// wParam browser id, lParam the notches of Ctrl+wheel over its page (positive: zoom in).
constexpr unsigned WM_BROWSER_ZOOM_WHEEL = WM_USER + 6132;
// wParam browser id, lParam the command id of a page menu entry the user chose (no payload).
constexpr unsigned WM_BROWSER_MENU_COMMAND = WM_USER + 6140;
// wParam browser id, lParam PageMessage*: what a script of the window code's, run in the
// program's own world of the page (CCefWebkitUI::ExecuteJavaScriptInOwnWorld), says back.
constexpr unsigned WM_BROWSER_PAGE_MESSAGE = WM_USER + 6150;

// How such a script speaks: prompt(kPageReportPrompt, text) for what it tells on its own,
// prompt(kPageActionPrompt, text) for what the user just asked for in the page, which counts
// only right after a click or a key of the user's there (and uses that gesture up). The page's
// own scripts can say the same; the window code trusts a text no further than it can check it.
// Only the main frame's document is heard, and no text longer than kMaxPageMessageLength.
inline constexpr char16_t kPageReportPrompt[] = u"pellora:page-report";
inline constexpr char16_t kPageActionPrompt[] = u"pellora:page-action";
inline constexpr std::size_t kMaxPageMessageLength = 256 * 1024;

// The receiver's side of a payload: takes ownership of what the poster allocated, so that
// every path out of the handler frees it. Null for a message without payload.
template <class T, class Arg>
std::unique_ptr<T> TakePayload(Arg arg) {
    return std::unique_ptr<T>(reinterpret_cast<T*>(arg));
}

// The poster's side: frees the lParam payload of a message that was not delivered.
template <class T>
void DropPayload(WPARAM, LPARAM lParam) {
    delete reinterpret_cast<T*>(lParam);
}

// A download a page started. The program fetches it again with its own client, with the
// page's cookies and the page as referer, unless the engine saves it itself.
struct DownloadRequest {
    CefString url;
    CefString suggestedName;  // may be empty
    CefString referer;        // the address of the page that started it
    CefString cookie;         // the engine's cookies for the URL, as a Cookie header's value
    // Set when the engine saves the download itself; dropping it cancels the download.
    std::shared_ptr<EngineDownload> engineSaved;
};

struct PageMessage {
    CefString text;
    bool byUser = false;  // sent with kPageActionPrompt, on a gesture of the user's
};

struct FindResult {
    int count = 0;        // matches in the page
    int activeMatch = 0;  // the current one, from 1; 0 when there is none
};

struct BrowserLoadingState {
    bool is_loading = false;
    bool can_go_back = false;
    bool can_go_forward = false;
};

// Context-menu commands of the program; the engine's own keep their numbers below 26500. The
// window code numbers its page menu entries (CCefWebkitUI::SetPageMenuEntries) from 26800 on.
constexpr int MENU_ID_OPEN_IN_NEW_TAB = 26700;
constexpr int MENU_ID_COPY_LINK_ADDRESS = 26701;
constexpr int MENU_ID_SHOW_DEVTOOLS = 26702;
