#pragma once
// The zoom of the tabs' pages: every page of a site takes the site's zoom, which is remembered
// in the data directory, and the navigation bar's sign shows the current page's zoom when it
// is not 100 %. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "ui/tab_info.h"
#include "ui/zoom_levels.h"

class CControlUI;

class CPageZoom {
public:
    // Without a data directory nothing is remembered; without a sign nothing is shown.
    CPageZoom(const std::u16string& dataDir, CControlUI* sign);

    // The zoom of the tab's page, in percent.
    static int PercentOf(const TabInfo& tab);

    // The tab's page that many steps in (or, negative, out); the other pages of its site follow.
    void Step(TabInfo& tab, std::vector<TabInfo>& tabs, int steps);
    // The tab's page, and the other pages of its site, back to 100 %.
    void Reset(TabInfo& tab, std::vector<TabInfo>& tabs);
    // Gives the tab's page its site's zoom (after it went to another address).
    void Apply(TabInfo& tab) const;
    // Shows the zoom of the current tab's page; none, or 100 %, hides the sign.
    void SyncSign(const TabInfo* current);

private:
    void Set(TabInfo& tab, std::vector<TabInfo>& tabs, int percent);

    std::unique_ptr<CZoomStore> store_;
    CControlUI* sign_;
};
