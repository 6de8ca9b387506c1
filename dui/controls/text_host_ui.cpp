/*
 * Shared base for controls that host a native text widget. Its setters store the colour, font,
 * read-only state or padding. The first three then restyle the widget through the subclass's
 * StyleWidget, while padding repositions it through SyncWidget. SetManager restyles after
 * attaching, so the manager's font can be applied. WidgetArea shrinks the item by padding and
 * border to place the widget, and ColorName turns a colour into a style-sheet hex string.
 */
#include "dui/controls/text_host_ui.h"

#include <QString>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/paint_manager_ui.h"

void CTextHostUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    StyleWidget();
}

void CTextHostUI::SetFont(int id) {
    m_iFont = id;
    StyleWidget();
}

void CTextHostUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    // Padding changes where the widget sits, not how it looks, so it needs SyncWidget rather than
    // StyleWidget.
    SyncWidget();
}

void CTextHostUI::SetReadOnly(bool readOnly) {
    m_bReadOnly = readOnly;
    StyleWidget();
}

void CTextHostUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CNativeHostUI::SetManager(manager, parent, init);
    // Runs after the base attaches, so m_pManager is already set when StyleWidget looks up the
    // font.
    StyleWidget();
}

void CTextHostUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    DWORD color = 0;
    RECT rect;
    int number = 0;
    bool flag = false;
    if (name == u"textcolor" && dui::ParseColor(value, &color)) {
        SetTextColor(color);
    } else if (name == u"tipvaluecolor" && dui::ParseColor(value, &color)) {
        m_dwTipColor = color;
        StyleWidget();
    } else if (name == u"font" && dui::ParseInt(value, &number)) {
        SetFont(number);
    } else if (name == u"textpadding" && dui::ParseRect(value, &rect)) {
        SetTextPadding(rect);
    } else if (name == u"readonly" && dui::ParseBool(value, &flag)) {
        SetReadOnly(flag);
    } else {
        CNativeHostUI::SetAttribute(name, value);
    }
}

RECT CTextHostUI::WidgetArea() const {
    // Each side moves inward by padding plus border: an item left of 10, padding 4 and border 1
    // puts the widget's left at 15.
    return RECT{m_rcItem.left + m_rcTextPadding.left + m_rcBorderSize.left,
                m_rcItem.top + m_rcTextPadding.top + m_rcBorderSize.top,
                m_rcItem.right - m_rcTextPadding.right - m_rcBorderSize.right,
                m_rcItem.bottom - m_rcTextPadding.bottom - m_rcBorderSize.bottom};
}

QString CTextHostUI::ColorName(DWORD color) const {
    // A colour of zero counts as unset. It falls back to the manager's default font colour, or to
    // opaque black without a manager.
    DWORD value = color ? color : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
    // The alpha byte is dropped and the low 24 bits become six lowercase hex digits: 0xFF336699
    // gives "#336699", and 0xFF0000FF gives "#0000ff".
    return QStringLiteral("#%1").arg(value & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}
