/*
 * List control: a vertical layout with two children, the header row at 0 and an inner vertical
 * layout of rows at 1. Item calls go to the inner layout, so row indices never count the header.
 * AddAt sorts controls into a header, header items or rows. Each row change renumbers the elements
 * and keeps m_iCurSel on the same row. GetListInfo joins the stored item attributes with the
 * header items' rects and styles, which rows read for colours, columns and alignment.
 */
#include "dui/controls/list_ui.h"

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/list_header_ui.h"
#include "dui/controls/list_text_element_ui.h"

CListUI::CListUI() : m_pHeader(new CListHeaderUI), m_pList(new CVerticalLayoutUI) {
    // The header goes first so it is laid out above the rows.
    CVerticalLayoutUI::AddAt(m_pHeader, 0);
    CVerticalLayoutUI::AddAt(m_pList, 1);
}

std::u16string CListUI::GetClass() const { return u"List"; }

void* CListUI::GetInterface(const std::u16string& name) {
    if (name == u"List") return this;
    return CVerticalLayoutUI::GetInterface(name);
}

TListInfoUI CListUI::GetListInfo() const {
    TListInfoUI info = m_info;
    // Columns are built fresh on each call from the header's current rects. An item that is not a
    // label adds no column, so the next label takes its index.
    for (int i = 0; i < m_pHeader->GetCount(); ++i) {
        auto* item = static_cast<CLabelUI*>(m_pHeader->GetItemAt(i)->GetInterface(u"Label"));
        if (!item) continue;
        info.columns.push_back(item->GetPos());
        info.columnStyles.push_back(item->GetTextStyle());
    }
    return info;
}

CControlUI* CListUI::GetItemAt(int index) const { return m_pList->GetItemAt(index); }

int CListUI::GetItemIndex(CControlUI* control) const { return m_pList->GetItemIndex(control); }

int CListUI::GetCount() const { return m_pList->GetCount(); }

bool CListUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!control) return false;
    if (auto* header = static_cast<CListHeaderUI*>(control->GetInterface(u"ListHeader"))) {
        // The skin's own header takes the place of the empty default one.
        bool hidden = !m_pHeader->IsVisible();
        CVerticalLayoutUI::RemoveAt(0);
        m_pHeader = header;
        if (hidden) header->SetVisible(false);
        return CVerticalLayoutUI::AddAt(header, 0);
    }
    // Column titles go into whichever header is current.
    if (control->GetInterface(u"ListHeaderItem")) return m_pHeader->Add(control);
    if (auto* element = static_cast<CListElementUI*>(control->GetInterface(u"ListElement"))) {
        element->SetOwner(this);
    }
    bool added = m_pList->AddAt(control, index);
    // Indices after the insertion point shift, so every element is renumbered.
    Renumber();
    return added;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
    int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
    if (!m_pList->RemoveAt(index, doNotDestroy)) return false;
    if (m_iCurSel == index) m_iCurSel = -1;
    // A selection after the removed row moves up with it: current 5, remove 2, and current becomes
    // 4.
    if (m_iCurSel > index) --m_iCurSel;
    Renumber();
    return true;
}

void CListUI::RemoveAll() {
    m_pList->RemoveAll();
    m_iCurSel = -1;
}

void CListUI::Renumber() {
    // Non-element items keep their slot, so an element's index is its position among all rows.
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        if (auto* element =
                static_cast<CListElementUI*>(m_pList->GetItemAt(i)->GetInterface(u"ListElement"))) {
            element->SetIndex(i);
        }
    }
}

bool CListUI::SelectItem(int index) {
    // Selecting the current row again changes nothing and reports success.
    if (index == m_iCurSel) return true;
    auto element = [this](int i) {
        CControlUI* item = m_pList->GetItemAt(i);
        return item ? static_cast<CListElementUI*>(item->GetInterface(u"ListElement")) : nullptr;
    };
    if (CListElementUI* old = element(m_iCurSel)) old->Select(false);
    m_iCurSel = -1;
    CListElementUI* chosen = element(index);
    // An index outside the rows, or a row that is not an element, leaves nothing selected and
    // returns false.
    if (!chosen) return false;
    chosen->Select(true);
    m_iCurSel = index;
    return true;
}

void CListUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CVerticalLayoutUI::SetPos(rc, bNeedInvalidate);
    // A hidden header still lays out its items: they are the columns.
    RECT inner{rc.left + m_rcInset.left, rc.top + m_rcInset.top, rc.right - m_rcInset.right,
               rc.bottom - m_rcInset.bottom};
    // When the rows can scroll, the columns end 6 pixels short of the inset edge.
    if (m_pList->GetScrollRange() > 0) inner.right -= 6;
    if (!m_pHeader->IsVisible()) {
        for (int i = 0; i < m_pHeader->GetCount(); ++i) {
            // Items are made internally visible only for this layout pass so they get rects, then
            // hidden again. The zero-height rect keeps the header from taking room.
            m_pHeader->GetItemAt(i)->SetInternVisible(true);
        }
        m_pHeader->SetPos(RECT{inner.left, inner.top, inner.right, inner.top}, false);
        for (int i = 0; i < m_pHeader->GetCount(); ++i) {
            m_pHeader->GetItemAt(i)->SetInternVisible(false);
        }
    } else {
        RECT header = m_pHeader->GetPos();
        // A visible header keeps the place the layout gave it, but its right edge is set to where
        // the columns end.
        header.right = inner.right;
        m_pHeader->SetPos(header, bNeedInvalidate);
    }
}

void CListUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    DWORD color = 0;
    RECT rect;
    int number = 0;
    bool flag = false;
    if (name == u"header") {
        // Any value other than "hidden" shows the header.
        m_pHeader->SetVisible(value != u"hidden");
    } else if (name == u"vscrollbar" && dui::ParseBool(value, &flag)) {
        m_pList->EnableScrollBar(flag);
    } else if (name == u"itemfont" && dui::ParseInt(value, &number)) {
        m_info.nFont = number;
    } else if (name == u"itemtextpadding" && dui::ParseRect(value, &rect)) {
        m_info.rcTextPadding = rect;
    } else if (name == u"itemtextcolor" && dui::ParseColor(value, &color)) {
        m_info.dwTextColor = color;
    } else if (name == u"itembkcolor" && dui::ParseColor(value, &color)) {
        m_info.dwBkColor = color;
    } else if (name == u"itemaltbk" && dui::ParseBool(value, &flag)) {
        m_info.bAlternateBk = flag;
    } else if (name == u"itemaltbkcolor" && dui::ParseColor(value, &color)) {
        m_info.dwAltBkColor = color;
    } else if (name == u"itemhotbkcolor" && dui::ParseColor(value, &color)) {
        m_info.dwHotBkColor = color;
    } else if (name == u"itemselectedbkcolor" && dui::ParseColor(value, &color)) {
        m_info.dwSelectedBkColor = color;
    } else if (name == u"itemlinecolor" && dui::ParseColor(value, &color)) {
        m_info.dwLineColor = color;
    } else if (name == u"itemshowhtml" && dui::ParseBool(value, &flag)) {
        m_info.bShowHtml = flag;
    } else {
        // Unknown or unparsable attributes go to the layout and return before the Invalidate
        // below.
        CVerticalLayoutUI::SetAttribute(name, value);
        return;
    }
    Invalidate();
}
