/*
 * Label control: stores text colours, a font id, a DT_* style and text padding, and each setter
 * repaints. Its text is drawn through the shared DrawText inside the padded rect. Skin attributes
 * are parsed here; anything unknown or unparsable goes to the base control. CurrentTextColor is
 * virtual so derived controls can choose colours by state.
 */
#include "dui/controls/label_ui.h"

#include <QFontMetrics>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/internal/render_engine.h"
#include "dui/controls/paint_manager_ui.h"

CLabelUI::CLabelUI() = default;

std::u16string CLabelUI::GetClass() const { return u"Label"; }

void* CLabelUI::GetInterface(const std::u16string& name) {
    if (name == u"Label") return this;
    return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    Invalidate();
}

void CLabelUI::SetFont(int id) {
    m_iFont = id;
    Invalidate();
}

void CLabelUI::SetTextStyle(UINT style) {
    m_uTextStyle = style;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    Invalidate();
}

SIZE CLabelUI::EstimateSize(SIZE) {
    // A fixed height, or no manager to ask for a font, returns the fixed size as is. Otherwise the
    // height is the font's line height plus 8 (16 gives 24), and the width stays the fixed cx.
    if (m_cxyFixed.cy != 0 || !m_pManager) return m_cxyFixed;
    return SIZE{m_cxyFixed.cx, QFontMetrics(m_pManager->GetFont(m_iFont)).height() + 8};
}

void CLabelUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    DWORD color = 0;
    RECT rect;
    int number = 0;
    bool flag = false;
    if (name == u"align") {
        // Both horizontal bits are cleared first, so any value other than center or right leaves
        // the text left-aligned.
        m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        if (value == u"center") m_uTextStyle |= DT_CENTER;
        if (value == u"right") m_uTextStyle |= DT_RIGHT;
        Invalidate();
    } else if (name == u"valign") {
        m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
        // "center" is accepted as vcenter; any other value aligns to the top.
        if (value == u"vcenter" || value == u"center") m_uTextStyle |= DT_VCENTER;
        if (value == u"bottom") m_uTextStyle |= DT_BOTTOM;
        Invalidate();
    } else if (name == u"endellipsis" && dui::ParseBool(value, &flag)) {
        SetTextStyle(flag ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS));
    } else if (name == u"textcolor" && dui::ParseColor(value, &color)) {
        SetTextColor(color);
    } else if (name == u"disabledtextcolor" && dui::ParseColor(value, &color)) {
        SetDisabledTextColor(color);
    } else if (name == u"font" && dui::ParseInt(value, &number)) {
        SetFont(number);
    } else if (name == u"textpadding" && dui::ParseRect(value, &rect)) {
        SetTextPadding(rect);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

DWORD CLabelUI::CurrentTextColor() const {
    // Colours are tried in this order: own disabled, default disabled, own, default, then opaque
    // black; 0 means unset.
    if (!IsEnabled() && m_dwDisabledTextColor) return m_dwDisabledTextColor;
    if (!IsEnabled() && m_pManager) return m_pManager->GetDefaultDisabledColor();
    if (m_dwTextColor) return m_dwTextColor;
    return m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000;
}

RECT CLabelUI::TextRect() const {
    // The padding moves each side of the item rect inward.
    return RECT{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
}

void CLabelUI::PaintText(QPainter& painter) {
    // The manager is needed to turn the font id into a font.
    if (m_sText.empty() || !m_pManager) return;
    dui::DrawText(painter, TextRect(), m_sText, CurrentTextColor(), m_pManager->GetFont(m_iFont),
                  m_uTextStyle);
}
