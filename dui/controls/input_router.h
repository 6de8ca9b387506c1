#pragma once
// The input half of a window's paint manager: which control the pointer is over (hover), which
// one holds the mouse since its button went down (capture), and where keys go (the focused
// control, Tab between tab stops). Turns the window's input messages into control events and,
// for the middle button, into a "middleclick" notification. UI thread only.
#include "dui/core/win_types.h"

class CControlUI;
class CPaintManagerUI;

class CInputRouter {
public:
    explicit CInputRouter(CPaintManagerUI& pm) : m_pm(pm) {}

    // True when the message was input this router consumed (none is, today: controls see it
    // and the window's own handler still runs).
    bool Route(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // A control leaves the tree: hover and capture forget it and everything under it.
    void Forget(CControlUI* control);

    // One event to one control; nothing for none.
    static void SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam = 0,
                          unsigned key = 0);

private:
    void SetHover(CControlUI* control, POINT pt);

    CPaintManagerUI& m_pm;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    CControlUI* m_pMiddleDown = nullptr;
};
