#pragma once
// The navigation bar's "列表佣金：开" / "列表佣金：关": turns the list pages' badges off and on
// again, in the pages the tabs show too, and config.cfg keeps it ([List] badges). UI thread only.
#include <string>
#include <vector>

#include "ui/tab_info.h"

class CControlUI;
class CListPageController;
class CPaintManagerUI;

class CListBadgesSwitch {
public:
    // Nothing is remembered without a `configPath`.
    CListBadgesSwitch(CListPageController& pages, std::u16string configPath);

    // Finds the button in the window's skin and shows the state.
    void Bind(CPaintManagerUI& pm);
    // The other state: the tabs' list pages get their badges, or lose them.
    void Toggle(const std::vector<TabInfo>& tabs);

private:
    void Show();

    CListPageController& pages_;
    std::u16string configPath_;
    CControlUI* button_ = nullptr;
};
