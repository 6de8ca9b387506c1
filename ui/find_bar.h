#pragma once
// The find bar under the navigation bar: the text is found in the current page as it is typed,
// with "3/17" beside it; Enter and Shift+Enter go to the next and previous match, Esc and its
// close button close it and give the page its focus back. UI thread only.
#include <string>

#include "engine/engine_messages.h"

class CPaintManagerUI;
class CControlUI;
class CEditUI;
class CCefWebkitUI;
struct TNotifyUI;

class CFindBar {
public:
    // Finds its controls (skin names "container_find", "edit_find", "label_find_count",
    // "btn_find_prev", "btn_find_next", "btn_find_close"); without them it does nothing.
    explicit CFindBar(CPaintManagerUI& pm);

    bool IsOpen() const;
    // Opens it on the page, its text selected; a text kept from before is found again.
    void Open(CCefWebkitUI* page);
    // Closes it: the page's matches go and the page has the focus.
    void Close();
    // The next (or previous) match of the text, when the bar is open.
    void FindAgain(bool forward);
    // True for a notification of the bar's own controls, which it then handles.
    bool Notify(TNotifyUI& msg);
    // True when the focus is in the bar's text box.
    bool HasFocus() const;
    // How a find in the browser came out; another browser's answer is not the page's.
    void ShowResult(int browserId, const FindResult& result);

private:
    void Find(bool forward);

    CPaintManagerUI& m_pm;
    CControlUI* m_pBar = nullptr;
    CEditUI* m_pEdit = nullptr;
    CControlUI* m_pCount = nullptr;
    CCefWebkitUI* m_pPage = nullptr;
};
