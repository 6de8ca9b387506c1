#include "dui/controls/internal/layout_math.h"

#include <algorithm>

namespace dui {

LineShares::LineShares(const std::vector<CControlUI*>& items, SIZE available, int childPadding,
                       bool horizontal)
    : m_horizontal(horizontal) {
    int length = horizontal ? available.cx : available.cy;
    int fixed = 0;
    int visible = 0;
    for (CControlUI* item : items) {
        if (!item->IsVisible()) continue;
        ++visible;
        const RECT& pad = item->GetPadding();
        SIZE size = item->EstimateSize(available);
        int estimated = horizontal ? size.cx : size.cy;
        if (estimated == 0) {
            ++m_sharers;
        } else {
            fixed += Clamp(item, estimated);
        }
        fixed += horizontal ? pad.left + pad.right : pad.top + pad.bottom;
    }
    if (visible > 1) fixed += (visible - 1) * childPadding;
    m_remaining = std::max(0, length - fixed);
    m_total = fixed + (m_sharers > 0 ? m_remaining : 0);
}

int LineShares::Clamp(CControlUI* item, int length) const {
    int low = m_horizontal ? item->GetMinWidth() : item->GetMinHeight();
    int high = m_horizontal ? item->GetMaxWidth() : item->GetMaxHeight();
    return std::max(0, std::clamp(length, low, std::max(low, high)));
}

int LineShares::Length(CControlUI* item, int estimated) {
    if (estimated != 0) return Clamp(item, estimated);
    int share = m_sharers <= 1 ? m_remaining : m_remaining / m_sharers;
    share = Clamp(item, share);
    m_remaining = std::max(0, m_remaining - share);
    --m_sharers;
    return share;
}

}  // namespace dui
