#pragma once
// How a line of children shares its length: fixed lengths first, the rest evenly among the
// children without one (the last of them takes the odd pixels). Internal to the layouts.
#include <vector>

#include "dui/controls/control_ui.h"

namespace dui {

class LineShares {
public:
    LineShares(const std::vector<CControlUI*>& items, SIZE available, int childPadding,
               bool horizontal);
    // The length along the line for the next visible child, given its estimated length
    // (0 for a share); call once per visible child, in order.
    int Length(CControlUI* item, int estimated);
    // The sum of all lengths, paddings and gaps.
    int Total() const { return m_total; }

private:
    int Clamp(CControlUI* item, int length) const;

    bool m_horizontal;
    int m_remaining = 0;
    int m_sharers = 0;
    int m_total = 0;
};

}  // namespace dui
