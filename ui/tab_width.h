#pragma once
// How wide each tab button is: the tab strip's width shared out, within sane bounds.

// `stripWidth` and `leftInset` of "container_tabs", its child padding and the number of tabs.
// 180 without tabs, and whenever the share is not strictly between 10 and 180.
int TabWidth(int stripWidth, int leftInset, int childPadding, int tabCount);
