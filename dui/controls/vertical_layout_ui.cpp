/*
 * Stacks visible children top to bottom inside the inner rectangle, with heights shared out by
 * LineShares, and scrolls when the scroll bar is enabled. SetPos measures twice. The first pass at
 * full width finds whether content overflows. The second pass runs at the width left after
 * reserving the bar. SetScrollPos clamps the position and runs SetPos again to move the children.
 * The wheel moves the content 60 pixels per notch, and DoPaint draws a thumb over the right edge.
 */
#include "dui/controls/vertical_layout_ui.h"

#include <QPainter>
#include <algorithm>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/internal/layout_math.h"
#include "dui/controls/internal/render_engine.h"

namespace {
constexpr int kScrollBarWidth = 6;
constexpr int kWheelStep = 60;
}  // namespace

std::u16string CVerticalLayoutUI::GetClass() const { return u"VerticalLayout"; }

void* CVerticalLayoutUI::GetInterface(const std::u16string& name) {
    if (name == u"VerticalLayout") return this;
    return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    RECT inner = InnerRect(m_rcItem);
    // An inset larger than the layout leaves no room, not less than none.
    SIZE available{std::max(0, inner.right - inner.left), std::max(0, inner.bottom - inner.top)};
    // This first pass only measures the total height at full width, to learn whether a scroll
    // range exists.
    dui::LineShares probe(m_items, available, m_iChildPadding, false);
    // The range is the overflow: content 500 tall in 300 of space gives 200. It stays zero when
    // the bar is off, so nothing scrolls then.
    m_scrollRange = m_bVScroll ? std::max(0, probe.Total() - available.cy) : 0;
    // Reserves the bar's width so that children are not laid under the thumb.
    if (m_scrollRange > 0) inner.right -= kScrollBarWidth;
    // Clamping here keeps an old position valid after the content or the layout has shrunk.
    m_scrollPos = std::clamp(m_scrollPos, 0, m_scrollRange);
    available.cx = std::max(0, inner.right - inner.left);
    // Measured again, because the available width may have narrowed by the bar's width.
    dui::LineShares shares(m_items, available, m_iChildPadding, false);
    // The running offset is a long long, so summing many tall children is not held to int.
    // HeldCoordinate turns it back into an int coordinate.
    long long y = inner.top - m_scrollPos;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) continue;
        const RECT& pad = item->GetPadding();
        SIZE size = item->EstimateSize(available);
        int cy = shares.Length(item, size.cy);
        int cx = item->GetFixedWidth();
        // A fixed width of 0 means the child fills the slot, less its horizontal padding.
        if (cx == 0) cx = available.cx - pad.left - pad.right;
        // The upper bound is raised to at least the minimum, so the clamp range stays valid when
        // max is below min. The outer max keeps the width from going negative.
        cx = std::max(0, std::clamp(cx, item->GetMinWidth(),
                                    std::max(item->GetMinWidth(), item->GetMaxWidth())));
        const int top = dui::HeldCoordinate(y + pad.top);
        RECT slot{inner.left + pad.left, top, inner.right - pad.right, top + cy};
        item->SetPos(AlignInSlot(slot, SIZE{cx, cy}, false), bNeedInvalidate);
        // Advances past this child's top padding, height, bottom padding and the gap between
        // children.
        y += static_cast<long long>(pad.top) + cy + pad.bottom + m_iChildPadding;
    }
}

void CVerticalLayoutUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    bool flag = false;
    if (name == u"vscrollbar" && dui::ParseBool(value, &flag)) {
        EnableScrollBar(flag);
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void CVerticalLayoutUI::EnableScrollBar(bool vertical) {
    m_bVScroll = vertical;
    NeedUpdate();
}

void CVerticalLayoutUI::SetScrollPos(int pos) {
    pos = std::clamp(pos, 0, m_scrollRange);
    if (pos == m_scrollPos) return;
    m_scrollPos = pos;
    // Laying out again with the new offset is what moves the children.
    SetPos(m_rcItem, true);
    Invalidate();
}

void CVerticalLayoutUI::EndDown() { SetScrollPos(m_scrollRange); }

void CVerticalLayoutUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SCROLLWHEEL && m_scrollRange > 0) {
        // One notch is 120 units. Wheel up gives a positive delta, so one notch up subtracts 60
        // and scrolls toward the top. A delta below 120 gives zero notches, and nothing moves.
        int notches = GET_WHEEL_DELTA_WPARAM(event.wParam) / 120;
        SetScrollPos(m_scrollPos - notches * kWheelStep);
        return;
    }
    CContainerUI::DoEvent(event);
}

void CVerticalLayoutUI::DoPaint(QPainter& painter, const RECT& rcPaint) {
    CContainerUI::DoPaint(painter, rcPaint);
    if (m_scrollRange <= 0) return;
    RECT inner = InnerRect(m_rcItem);
    const dui::ScrollThumb thumb =
        dui::ThumbIn(inner.bottom - inner.top, m_scrollRange, m_scrollPos);
    // A zero-length thumb means there is no room to draw one.
    if (thumb.length == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(QRectF(inner.right - kScrollBarWidth + 1, inner.top + thumb.offset,
                                   kScrollBarWidth - 2, thumb.length),
                            2, 2);
    painter.restore();
}
