/*
 * List rows: CListElementUI handles selection, hover and row backgrounds from the owning list's
 * TListInfoUI, and CListTextElementUI keeps one text per column. A cell's horizontal extent comes
 * from its header column rect and its vertical extent from the row. When the list shows HTML,
 * texts are parsed into runs and laid out per cell. Links are numbered row-wide, column by column,
 * the same way for hit-testing and painting, so a hot index and a notified index name the same
 * link.
 */
#include "dui/controls/list_text_element_ui.h"

#include <QFontMetrics>
#include <QPainter>

#include "dui/controls/internal/render_engine.h"
#include "dui/controls/list_ui.h"
#include "dui/controls/paint_manager_ui.h"

namespace {

// Columns give the horizontal edges and the row gives the vertical ones, each shrunk by the list's
// item text padding.
RECT CellRect(const RECT& column, const RECT& row, const RECT& padding) {
    return RECT{column.left + padding.left, row.top + padding.top, column.right - padding.right,
                row.bottom - padding.bottom};
}

// Cells align as their column's header item does.
UINT CellStyle(const TListInfoUI& info, size_t column) {
    UINT style = info.uTextStyle;
    // Only the alignment bits are replaced; a column with no header style keeps the list's style.
    if (column < info.columnStyles.size()) {
        style = (style & ~(DT_CENTER | DT_RIGHT)) |
                (info.columnStyles[column] & (DT_CENTER | DT_RIGHT));
    }
    return style;
}

}  // namespace

std::u16string CListElementUI::GetClass() const { return u"ListElement"; }

void* CListElementUI::GetInterface(const std::u16string& name) {
    if (name == u"ListElement" || name == u"ListItem") return this;
    return CControlUI::GetInterface(name);
}

void CListElementUI::Select(bool selected) {
    // Returning when nothing changes also ends the round trip: SelectItem calls Select(true) back
    // on this element, which then stops here.
    if (m_bSelected == selected) return;
    m_bSelected = selected;
    if (selected && m_pOwner && m_pOwner->GetCurSel() != m_iIndex) m_pOwner->SelectItem(m_iIndex);
    Invalidate();
}

void CListElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
            if (IsEnabled()) Select(true);
            return;
        case UIEVENT_MOUSEENTER:
            m_bHot = true;
            Invalidate();
            return;
        case UIEVENT_MOUSELEAVE:
            m_bHot = false;
            Invalidate();
            return;
        default:
            CControlUI::DoEvent(event);
    }
}

void CListElementUI::PaintBkColor(QPainter& painter) {
    if (!m_pOwner) {
        CControlUI::PaintBkColor(painter);
        return;
    }
    const TListInfoUI info = m_pOwner->GetListInfo();
    DWORD color = info.dwBkColor;
    // Later checks win: base, then odd-row alternate, then hot, then selected, and the control's
    // own back colour overrides them all. Row 3 when hot, with no hot colour set, keeps the
    // alternate colour.
    if (info.bAlternateBk && m_iIndex % 2 == 1 && info.dwAltBkColor) color = info.dwAltBkColor;
    if (m_bHot && info.dwHotBkColor) color = info.dwHotBkColor;
    if (m_bSelected && info.dwSelectedBkColor) color = info.dwSelectedBkColor;
    dui::DrawColor(painter, m_rcItem, m_dwBackColor ? m_dwBackColor : color);
}

void CListElementUI::PaintBorder(QPainter& painter) {
    CControlUI::PaintBorder(painter);
    if (!m_pOwner) return;
    DWORD line = m_pOwner->GetListInfo().dwLineColor;
    // Draws a one-pixel separator along the row's bottom edge; a line colour with no alpha draws
    // nothing.
    dui::DrawColor(painter,
                   RECT{m_rcItem.left, m_rcItem.bottom - 1, m_rcItem.right, m_rcItem.bottom}, line);
}

std::u16string CListTextElementUI::GetClass() const { return u"ListTextElement"; }

void* CListTextElementUI::GetInterface(const std::u16string& name) {
    if (name == u"ListTextElement") return this;
    return CListElementUI::GetInterface(name);
}

// While the mouse is over a link, the row asks to set the cursor.
UINT CListTextElementUI::GetControlFlags() const { return m_iHotLink >= 0 ? UIFLAG_SETCURSOR : 0; }

std::u16string CListTextElementUI::GetText(int column) const {
    if (column < 0 || column >= static_cast<int>(m_texts.size())) return std::u16string();
    return m_texts[static_cast<size_t>(column)];
}

void CListTextElementUI::SetText(int column, const std::u16string& text) {
    if (column < 0) return;
    // Writing past the end pads with empty texts: setting column 2 on an empty row leaves columns
    // 0 and 1 empty.
    if (static_cast<int>(m_texts.size()) <= column) m_texts.resize(static_cast<size_t>(column) + 1);
    m_texts[static_cast<size_t>(column)] = text;
    // Link words are rebuilt from every cell, in column order and then run order.
    m_linkWords.clear();
    for (const std::u16string& cell : m_texts) {
        for (const dui::HtmlRun& run : dui::ParseHtmlText(cell)) {
            if (!run.link.empty()) m_linkWords.push_back(run.link);
        }
    }
    Invalidate();
}

int CListTextElementUI::GetLinkCount() const {
    // Links count only when the owning list shows HTML.
    return m_pOwner && m_pOwner->GetListInfo().bShowHtml ? static_cast<int>(m_linkWords.size()) : 0;
}

const std::u16string* CListTextElementUI::GetLinkContent(int index) const {
    if (index < 0 || index >= GetLinkCount()) return nullptr;
    return &m_linkWords[static_cast<size_t>(index)];
}

SIZE CListTextElementUI::EstimateSize(SIZE) {
    if (m_cxyFixed.cy != 0 || !m_pManager || !m_pOwner) return m_cxyFixed;
    QFont font = m_pManager->GetFont(m_pOwner->GetListInfo().nFont);
    return SIZE{m_cxyFixed.cx, QFontMetrics(font).height() + 8};
}

std::vector<CListTextElementUI::Link> CListTextElementUI::Links() const {
    std::vector<Link> links;
    // Boxes are recomputed from the current position, font and columns on each call, so they
    // follow resizes without being stored.
    if (!m_pOwner || !m_pManager) return links;
    const TListInfoUI info = m_pOwner->GetListInfo();
    if (!info.bShowHtml) return links;
    QFont font = m_pManager->GetFont(info.nFont);
    // Texts beyond the last header column have no cell and are skipped.
    for (size_t column = 0; column < info.columns.size() && column < m_texts.size(); ++column) {
        std::vector<dui::HtmlRun> runs = dui::ParseHtmlText(m_texts[column]);
        RECT cell = CellRect(info.columns[column], m_rcItem, info.rcTextPadding);
        for (const dui::HtmlBox& box :
             dui::LayoutHtmlRuns(cell, runs, font, CellStyle(info, column))) {
            if (!runs[box.run].link.empty()) links.push_back({box.box, runs[box.run].link});
        }
    }
    return links;
}

int CListTextElementUI::LinkAt(POINT pt) const {
    std::vector<Link> links = Links();
    for (size_t i = 0; i < links.size(); ++i) {
        // The first box that contains the point wins; -1 means none.
        if (links[i].box.contains(pt.x, pt.y)) return static_cast<int>(i);
    }
    return -1;
}

void CListTextElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_MOUSEMOVE: {
            // Mouse moves stop here: the hot link and the cursor are updated, and the base never
            // sees the event.
            int hot = LinkAt(event.ptMouse);
            if (hot != m_iHotLink) {
                m_iHotLink = hot;
                Invalidate();
            }
            if (m_pManager)
                m_pManager->SetCursor(hot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
            return;
        }
        case UIEVENT_MOUSELEAVE:
            // Clears the hot link, then falls through so the base clears the row's hover as well.
            m_iHotLink = -1;
            break;
        case UIEVENT_BUTTONUP: {
            int link = LinkAt(event.ptMouse);
            // The link's index in the row is passed as the notification's WPARAM.
            if (link >= 0 && IsEnabled() && m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_LINK, static_cast<WPARAM>(link));
            }
            return;
        }
        default:
            break;
    }
    CListElementUI::DoEvent(event);
}

void CListTextElementUI::PaintText(QPainter& painter) {
    if (!m_pOwner || !m_pManager) return;
    const TListInfoUI info = m_pOwner->GetListInfo();
    QFont font = m_pManager->GetFont(info.nFont);
    DWORD textColor = info.dwTextColor ? info.dwTextColor : m_pManager->GetDefaultFontColor();
    int linkIndex = 0;
    for (size_t column = 0; column < info.columns.size() && column < m_texts.size(); ++column) {
        RECT cell = CellRect(info.columns[column], m_rcItem, info.rcTextPadding);
        UINT style = CellStyle(info, column);
        if (!info.bShowHtml) {
            // Plain cells always elide at the cell's end.
            dui::DrawText(painter, cell, m_texts[column], textColor, font, style | DT_END_ELLIPSIS);
            continue;
        }
        std::vector<dui::HtmlRun> runs = dui::ParseHtmlText(m_texts[column]);
        painter.save();
        // Clipping to the cell keeps runs from spilling into the next column.
        painter.setClipRect(dui::ToQRect(cell), Qt::IntersectClip);
        for (const dui::HtmlBox& box : dui::LayoutHtmlRuns(cell, runs, font, style)) {
            const dui::HtmlRun& run = runs[box.run];
            QFont runFont = font;
            DWORD color = textColor;
            if (!run.link.empty()) {
                // Links are counted across cells in the same order as Links(), so this index
                // matches LinkAt's. The hot link is underlined and drawn in the hover colour.
                bool hot = linkIndex++ == m_iHotLink;
                color = hot ? m_pManager->GetDefaultLinkHoverFontColor()
                            : m_pManager->GetDefaultLinkFontColor();
                runFont.setUnderline(hot);
            }
            painter.setFont(runFont);
            painter.setPen(dui::ToTextColor(color));
            painter.drawText(box.box, Qt::AlignLeft | Qt::AlignVCenter, run.text);
        }
        painter.restore();
    }
}
