#pragma once
// Where item-page answers go: the controller puts them into their pages; tests record them.
struct ItemPageAnswer;

class IItemPageView {
public:
    virtual ~IItemPageView() = default;
    // UI thread. The answer for the page its browser still shows: its script runs in the main
    // frame, and its item is that page's item. Nothing when no tab shows the browser any more.
    virtual void ShowAnswer(const ItemPageAnswer& answer) = 0;
};
