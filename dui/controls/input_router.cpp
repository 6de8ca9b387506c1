/*
 * Turns the window's mouse and key messages into control events. It tracks the hovered control,
 * the control that holds the left button and the control the middle button went down on, and it
 * sends keys to the focused control. Route never consumes a message, and Forget clears every
 * tracked pointer that lies in a subtree leaving the tree.
 */
#include "dui/controls/input_router.h"

#include <QToolTip>
#include <QWidget>

#include "dui/controls/control_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/core/window_api.h"
#include "platform/clock.h"

namespace {

// Walks the parent chain up from candidate; a null candidate lies within nothing.
bool IsWithin(CControlUI* candidate, CControlUI* ancestor) {
    for (CControlUI* c = candidate; c; c = c->GetParent()) {
        if (c == ancestor) return true;
    }
    return false;
}

}  // namespace

void CInputRouter::Forget(CControlUI* control) {
    if (IsWithin(m_pEventHover, control)) m_pEventHover = nullptr;
    if (IsWithin(m_pEventClick, control)) m_pEventClick = nullptr;
    if (IsWithin(m_pMiddleDown, control)) m_pMiddleDown = nullptr;
}

void CInputRouter::SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam, unsigned key) {
    if (!control) return;
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = pt;
    event.wParam = wParam;
    event.chKey = key;
    control->Event(event);
}

void CInputRouter::SetHover(CControlUI* control, POINT pt) {
    if (control == m_pEventHover) return;
    CControlUI* old = m_pEventHover;
    // The field changes before the events go out, so a handler that calls back in already sees the
    // new hover.
    m_pEventHover = control;
    SendEvent(old, UIEVENT_MOUSELEAVE, pt);
    SendEvent(control, UIEVENT_MOUSEENTER, pt);
    if (QWidget* widget = m_pm.GetPaintWidget()) {
        QString tip = control ? QString::fromStdU16String(control->GetToolTip()) : QString();
        widget->setToolTip(tip);
        // An empty tip also hides a tip that is already on screen.
        if (tip.isEmpty()) QToolTip::hideText();
    }
}

bool CInputRouter::Route(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (uMsg) {
        case WM_MOUSEMOVE: {
            CControlUI* hover = m_pm.FindControl(pt);
            SetHover(hover, pt);
            // While the left button is held, moves go to the pressed control even when the pointer
            // is off it, so a drag keeps its target.
            SendEvent(m_pEventClick ? m_pEventClick : hover, UIEVENT_MOUSEMOVE, pt, wParam);
            bool hand =
                hover && hover->IsEnabled() && (hover->GetControlFlags() & UIFLAG_SETCURSOR);
            m_pm.SetCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
            // Sent after the default cursor is set, so the control can override that cursor.
            SendEvent(hover, UIEVENT_SETCURSOR, pt);
            return false;
        }
        case WM_MOUSELEAVE:
            // While the left button is held, the hover is kept.
            if (!m_pEventClick) SetHover(nullptr, pt);
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            CControlUI* control = m_pm.FindControl(pt);
            if (!control) return false;
            m_pEventClick = control;
            // Focus moves before the control sees its button-down.
            control->SetFocus();
            SendEvent(control, uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt,
                      wParam);
            return false;
        }
        case WM_LBUTTONUP: {
            CControlUI* control = m_pEventClick;
            // Capture ends before the event goes out. The button-up goes to the pressed control
            // wherever the pointer is, and to no control if the press hit none.
            m_pEventClick = nullptr;
            SendEvent(control, UIEVENT_BUTTONUP, pt, wParam);
            return false;
        }
        case WM_RBUTTONDOWN:
            SendEvent(m_pm.FindControl(pt), UIEVENT_RBUTTONDOWN, pt, wParam);
            return false;
        case WM_MBUTTONDOWN:
            m_pMiddleDown = m_pm.FindControl(pt);
            return false;
        case WM_MBUTTONUP: {
            // A middle click: pressed and released over the same control.
            CControlUI* control = m_pm.FindControl(pt);
            if (control && control == m_pMiddleDown && control->IsEnabled()) {
                m_pm.SendNotify(control, DUI_MSGTYPE_MIDDLECLICK);
            }
            m_pMiddleDown = nullptr;
            return false;
        }
        case WM_MOUSEWHEEL: {
            POINT client = pt;
            // Wheel coordinates arrive in screen space; a failed conversion drops the message.
            if (!ScreenToClient(m_pm.GetPaintWindow(), &client)) return false;
            SendEvent(m_pm.FindControl(client), UIEVENT_SCROLLWHEEL, client, wParam);
            return false;
        }
        case WM_KEYDOWN:
            if (CControlUI* focus = m_pm.GetFocus()) {
                // The key code goes out both as wParam and as chKey.
                SendEvent(focus, UIEVENT_KEYDOWN, pt, wParam, wParam);
            }
            // Tab moves focus after the focused control has seen the key; the argument is true
            // unless Shift is held, which is the high bit of the key state.
            if (wParam == VK_TAB) m_pm.SetNextTabControl(!(GetKeyState(VK_SHIFT) & 0x8000));
            return false;
        default:
            return false;
    }
}
