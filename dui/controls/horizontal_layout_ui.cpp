/*
 * Lays the visible children out in one row inside the inner rectangle, taking each width from
 * dui::LineShares and each height from the child's own limits.
 */
#include "dui/controls/horizontal_layout_ui.h"

#include <algorithm>

#include "dui/controls/internal/layout_math.h"

std::u16string CHorizontalLayoutUI::GetClass() const { return u"HorizontalLayout"; }

void* CHorizontalLayoutUI::GetInterface(const std::u16string& name) {
    if (name == u"HorizontalLayout") return this;
    return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    RECT inner = InnerRect(m_rcItem);
    SIZE available{std::max(0, inner.right - inner.left), std::max(0, inner.bottom - inner.top)};
    dui::LineShares shares(m_items, available, m_iChildPadding, true);
    // Kept wide so a long row of sizes and paddings cannot overflow before HeldCoordinate turns it
    // back into an int.
    long long x = inner.left;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) continue;
        const RECT& pad = item->GetPadding();
        SIZE size = item->EstimateSize(available);
        int cx = shares.Length(item, size.cx);
        // Across the line only a fixed height counts; without one the child fills the line.
        int cy = item->GetFixedHeight();
        if (cy == 0) cy = available.cy - pad.top - pad.bottom;
        // Held to [min, max(min, max)] and never below 0; e.g. a 40-high line with padding 5 above
        // and below gives 30.
        cy = std::max(0, std::clamp(cy, item->GetMinHeight(),
                                    std::max(item->GetMinHeight(), item->GetMaxHeight())));
        const int left = dui::HeldCoordinate(x + pad.left);
        RECT slot{left, inner.top + pad.top, left + cx, inner.bottom - pad.bottom};
        item->SetPos(AlignInSlot(slot, SIZE{cx, cy}, true), bNeedInvalidate);
        // E.g. x 0, left padding 2, right padding 3, width 50 and child padding 4 put the next
        // child at x 59.
        x += static_cast<long long>(pad.left) + cx + pad.right + m_iChildPadding;
    }
}
