#pragma once
// One tab of the client area: its button in the tab strip and its page in the web area.
#include <string>
#include <vector>

class CTabUI;
class CCefWebkitUI;

struct TabInfo {
    // "<tick>_<random>_<length of the first URL>_<tabs before>": names the tab on its button,
    // caption, close button and view.
    std::u16string key;
    CTabUI* tab = nullptr;           // owned by "container_tabs"
    CCefWebkitUI* webkit = nullptr;  // owned by "container_web"
    bool selected = false;
    std::u16string url;        // last address reported
    std::u16string pageTitle;  // last title reported
    bool loading = false;
    bool canGoBack = false;
    bool canGoForward = false;
    // Pop-ups its page opened on its own, not yet opened by the user (the latest few).
    std::vector<std::u16string> blockedPopups;
    // The back/forward history it reopens with, applied once its browser exists.
    std::string pendingHistory;
};
