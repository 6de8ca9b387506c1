/*
 * Turns a label into a push button driven by three flags (hot, pushed, captured) that mouse events
 * update. A press captures the button, moves while captured set pushed by whether the pointer is
 * inside, and a release inside calls Activate, which sends the click notification through the
 * manager. Painting reads the same flags to choose background colour, text colour and status
 * image, falling back to the label's when a state has none set. Disabling clears all three flags,
 * so a disabled button never paints hot or pushed.
 */
#include "dui/controls/button_ui.h"

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/internal/render_engine.h"
#include "dui/controls/paint_manager_ui.h"

CButtonUI::CButtonUI() { m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

std::u16string CButtonUI::GetClass() const { return u"Button"; }

void* CButtonUI::GetInterface(const std::u16string& name) {
    if (name == u"Button") return this;
    return CLabelUI::GetInterface(name);
}

// A disabled button keeps its tab stop but stops asking for the cursor.
UINT CButtonUI::GetControlFlags() const {
    return IsEnabled() ? (UIFLAG_TABSTOP | UIFLAG_SETCURSOR) : UIFLAG_TABSTOP;
}

// Nothing is sent when the base Activate refuses, and without a manager the call still reports
// success.
bool CButtonUI::Activate() {
    if (!CLabelUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    return true;
}

void CButtonUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    // Without this, a button disabled in mid-press would paint pushed again once re-enabled, and a
    // later release could still count as a click.
    if (!enabled) m_bHot = m_bPushed = m_bCaptured = false;
}

void CButtonUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        // A double click counts as a fresh press, so the second click of a quick pair still yields
        // a click on release.
        case UIEVENT_DBLCLICK:
            if (!IsEnabled()) return;
            m_bCaptured = m_bPushed = true;
            Invalidate();
            return;
        case UIEVENT_MOUSEMOVE:
            // Only while captured: leaving and re-entering the button toggles the pushed look, and
            // a repaint happens only when that look flips.
            if (m_bCaptured) {
                bool inside = PtInRect(m_rcItem, event.ptMouse);
                if (inside != m_bPushed) {
                    m_bPushed = inside;
                    Invalidate();
                }
            }
            return;
        case UIEVENT_BUTTONUP: {
            // A click needs both a press that started here and a release inside. Pressing,
            // dragging off and releasing gives none, and a disabled button never captured, so it
            // gives none either.
            bool click = m_bCaptured && PtInRect(m_rcItem, event.ptMouse);
            m_bCaptured = m_bPushed = false;
            Invalidate();
            // Last: the click may remove this very button.
            if (click) Activate();
            return;
        }
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                m_bHot = true;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            m_bHot = false;
            Invalidate();
            return;
        case UIEVENT_KEYDOWN:
            // Space and Enter activate at once, without a pushed look; other keys break out to the
            // label's handling.
            if (event.chKey == VK_SPACE || event.chKey == VK_RETURN) {
                Activate();
                return;
            }
            break;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(const std::u16string& image) {
    m_sNormalImage = image;
    Invalidate();
}

void CButtonUI::SetHotImage(const std::u16string& image) {
    m_sHotImage = image;
    Invalidate();
}

void CButtonUI::SetPushedImage(const std::u16string& image) {
    m_sPushedImage = image;
    Invalidate();
}

void CButtonUI::SetDisabledImage(const std::u16string& image) {
    m_sDisabledImage = image;
    Invalidate();
}

void CButtonUI::SetHotTextColor(DWORD color) {
    m_dwHotTextColor = color;
    Invalidate();
}

void CButtonUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    DWORD color = 0;
    if (name == u"normalimage") {
        SetNormalImage(value);
    } else if (name == u"hotimage") {
        SetHotImage(value);
    } else if (name == u"pushedimage") {
        SetPushedImage(value);
    } else if (name == u"focusedimage") {
        // Unlike the other images, this one is stored without a repaint.
        m_sFocusedImage = value;
    } else if (name == u"disabledimage") {
        SetDisabledImage(value);
    } else if (name == u"hottextcolor" && dui::ParseColor(value, &color)) {
        SetHotTextColor(color);
    } else if (name == u"pushedtextcolor" && dui::ParseColor(value, &color)) {
        m_dwPushedTextColor = color;
    } else if (name == u"hotbkcolor" && dui::ParseColor(value, &color)) {
        m_dwHotBkColor = color;
    } else if (name == u"pushedbkcolor" && dui::ParseColor(value, &color)) {
        m_dwPushedBkColor = color;
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

DWORD CButtonUI::CurrentTextColor() const {
    // Zero means unset. Pushed beats hot, and the hot colour also serves a pushed button that has
    // no pushed colour. For example, pushed with pushed colour 0 and hot colour 0xFFFF0000 paints
    // in 0xFFFF0000.
    if (IsEnabled() && m_bPushed && m_dwPushedTextColor) return m_dwPushedTextColor;
    if (IsEnabled() && (m_bHot || m_bPushed) && m_dwHotTextColor) return m_dwHotTextColor;
    return CLabelUI::CurrentTextColor();
}

void CButtonUI::PaintBkColor(QPainter& painter) {
    // The state colour is swapped in only for the base painter, which also draws rounded corners,
    // and then restored, so the stored background never changes.
    DWORD saved = m_dwBackColor;
    if (IsEnabled() && m_bPushed && m_dwPushedBkColor) {
        m_dwBackColor = m_dwPushedBkColor;
    } else if (IsEnabled() && (m_bHot || m_bPushed) && m_dwHotBkColor) {
        m_dwBackColor = m_dwHotBkColor;
    }
    CLabelUI::PaintBkColor(painter);
    m_dwBackColor = saved;
}

void CButtonUI::PaintStatusImage(QPainter& painter) {
    // The image for the state, falling back to the normal one when the state has none.
    if (!IsEnabled() && DrawImage(painter, m_sDisabledImage, m_rcItem)) return;
    if (IsEnabled() && m_bPushed && DrawImage(painter, m_sPushedImage, m_rcItem)) return;
    if (IsEnabled() && (m_bHot || m_bPushed) && DrawImage(painter, m_sHotImage, m_rcItem)) return;
    // The focused image applies in any state without an image of its own, disabled included, since
    // the pushed and hot checks require enabled.
    if (IsFocused() && DrawImage(painter, m_sFocusedImage, m_rcItem)) return;
    DrawImage(painter, m_sNormalImage, m_rcItem);
}
