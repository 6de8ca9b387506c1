#pragma once
// The navigation bar's "复制文案": enabled while the current tab's item has a link to promote, it
// copies the item's promotion text to the clipboard and shows a short tip beside it. The page
// menu's entry of the same name copies through it too. UI thread only.
#include <string>

#include "dui/core/win_types.h"
#include "store/history_row.h"

class CPaintManagerUI;
class CControlUI;

class CPromotionCopy {
public:
    // `tmpl` as PromotionTemplate gives it.
    explicit CPromotionCopy(std::u16string tmpl);

    // Finds the button and the tip in the window's skin; the tip's timer runs on that window
    // and comes back through OnTimer.
    void Bind(CPaintManagerUI& pm);
    // The current tab's item; null when it has none (yet).
    void Show(const HistoryRow* item);
    // Copies the item's text and shows the tip; false, and the clipboard as it was, when the item
    // has nothing to promote.
    bool Copy(const HistoryRow* item);
    // True when the timer was the tip's (which then goes).
    bool OnTimer(UINT_PTR id);

private:
    std::u16string template_;
    HWND window_ = nullptr;
    CControlUI* button_ = nullptr;
    CControlUI* tip_ = nullptr;
};
