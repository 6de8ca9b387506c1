#include "ui/tab_width.h"

namespace {
constexpr int kDefaultWidth = 180;
// Room kept free on the strip for the new-tab button.
constexpr int kNewTabRoom = 50;
}  // namespace

int TabWidth(int stripWidth, int leftInset, int childPadding, int tabCount) {
    if (tabCount <= 0) return kDefaultWidth;
    const long long share =
        (static_cast<long long>(stripWidth) - kNewTabRoom - leftInset -
         static_cast<long long>(childPadding) * tabCount) /
        tabCount;
    return share > 10 && share < kDefaultWidth ? static_cast<int>(share) : kDefaultWidth;
}
