/*
 * Splits a line's length among a layout's children and sizes a scroll bar's thumb. The LineShares
 * constructor measures each visible child once, totalling clamped fixed lengths, paddings and gaps
 * in 64 bits. Length then hands out what is left, so it must be called once per visible child, in
 * order, for the last sharer to take the remainder.
 */
#include "dui/controls/internal/layout_math.h"

#include <algorithm>

namespace dui {
namespace {
constexpr long long kMinThumb = 20;
}  // namespace

// Example: 3000000000 becomes 1000000000, and -5 stays -5.
int HeldCoordinate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -kCoordinateLimit, kCoordinateLimit));
}

// Each number of a skin is held at the attribute limit, but a line may have any number of
// children: the sums are made in 64 bits.
LineShares::LineShares(const std::vector<CControlUI*>& items, SIZE available, int childPadding,
                       bool horizontal)
    : m_horizontal(horizontal) {
    // Negative room counts as 0. Example: cx 300, one child estimated 100, two shares, no
    // paddings, gap 10: fixed is 100+20, remaining 180, total 300.
    const long long length = std::max(0, horizontal ? available.cx : available.cy);
    long long fixed = 0;
    long long visible = 0;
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
        fixed += horizontal ? static_cast<long long>(pad.left) + pad.right
                            : static_cast<long long>(pad.top) + pad.bottom;
    }
    if (visible > 1) fixed += (visible - 1) * childPadding;
    m_remaining = HeldCoordinate(std::max(0LL, length - fixed));
    m_total = HeldCoordinate(fixed + (m_sharers > 0 ? m_remaining : 0));
}

int LineShares::Clamp(CControlUI* item, int length) const {
    int low = m_horizontal ? item->GetMinWidth() : item->GetMinHeight();
    int high = m_horizontal ? item->GetMaxWidth() : item->GetMaxHeight();
    // A max below the min gives way to the min, and a negative result becomes 0.
    return std::max(0, std::clamp(length, low, std::max(low, high)));
}

int LineShares::Length(CControlUI* item, int estimated) {
    if (estimated != 0) return Clamp(item, estimated);
    // The last sharer takes all that remains: 181 over two sharers gives 90, then 91.
    int share = m_sharers <= 1 ? m_remaining : m_remaining / m_sharers;
    share = Clamp(item, share);
    m_remaining = std::max(0, m_remaining - share);
    --m_sharers;
    return share;
}

ScrollThumb ThumbIn(int track, int range, int pos) {
    if (track <= 0 || range <= 0) return {};
    const long long room = track;
    // The length is track²/(track+range), at least 20 but never past the track. Track 100 and
    // range 300 give 25; pos 150 then gives offset 75*150/300 = 37.
    const long long length = std::min(room, std::max(kMinThumb, room * room / (room + range)));
    const long long offset = (room - length) * std::clamp(pos, 0, range) / range;
    return {static_cast<int>(offset), static_cast<int>(length)};
}

}  // namespace dui
