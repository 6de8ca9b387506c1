#pragma once
// How a line of children shares its length: fixed lengths first, the rest evenly among the
// children without one (the last of them takes the odd pixels). Internal to the layouts.
#include <vector>

#include "dui/controls/control_ui.h"

namespace dui {

// Positions and lengths are held within this: content that far out is never on a screen, and
// any size of a control added to a held position still fits an int.
constexpr int kCoordinateLimit = 1000000000;
int HeldCoordinate(long long value);

class LineShares {
public:
    LineShares(const std::vector<CControlUI*>& items, SIZE available, int childPadding,
               bool horizontal);
    // The length along the line for the next visible child, given its estimated length
    // (0 for a share); call once per visible child, in order.
    int Length(CControlUI* item, int estimated);
    // The sum of all lengths, paddings and gaps, held at kCoordinateLimit.
    int Total() const { return m_total; }

private:
    int Clamp(CControlUI* item, int length) const;

    bool m_horizontal;
    int m_remaining = 0;
    int m_sharers = 0;
    int m_total = 0;
};

// A scroll bar's thumb: its offset from the start of the track and its length.
struct ScrollThumb {
    int offset = 0;
    int length = 0;
};
// The thumb in a track `track` pixels long for content `range` pixels longer than the track,
// scrolled by `pos` (0 to range). At least 20 pixels long where the track has room; none
// without a track or without a range.
ScrollThumb ThumbIn(int track, int range, int pos);

}  // namespace dui
