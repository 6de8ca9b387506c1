/*
 * Keeps each tab's zoom in step with its site. Step and Reset work out a percent and hand it to
 * Set, which zooms the tab, stores the percent under the tab's web host and runs Apply over every
 * tab so the host's other pages follow. SyncSign mirrors the current tab's percent on the sign.
 */
#include "ui/page_zoom.h"

#include <cmath>
#include <cstdlib>

#include "dui/controls/control_ui.h"
#include "engine/cef_webkit_ui.h"
#include "service/text_utils.h"
#include "ui/item_hosts.h"

CPageZoom::CPageZoom(const std::u16string& dataDir, CControlUI* sign) : sign_(sign) {
    if (!dataDir.empty()) store_ = std::make_unique<CZoomStore>(dataDir + u"zoom.txt");
}

// Rounds to the nearest percent: a factor of 1.249 gives 124.9 + 0.5 = 125.4, truncated to 125.
int CPageZoom::PercentOf(const TabInfo& tab) {
    return static_cast<int>(tab.webkit->GetZoomFactor() * 100 + 0.5);
}

void CPageZoom::Step(TabInfo& tab, std::vector<TabInfo>& tabs, int steps) {
    if (steps == 0) return;
    int percent = PercentOf(tab);
    for (int i = 0; i < std::abs(steps); ++i) percent = NextZoomStep(percent, steps > 0);
    Set(tab, tabs, percent);
}

void CPageZoom::Reset(TabInfo& tab, std::vector<TabInfo>& tabs) { Set(tab, tabs, 100); }

void CPageZoom::Set(TabInfo& tab, std::vector<TabInfo>& tabs, int percent) {
    tab.webkit->SetZoomFactor(percent / 100.0);
    if (store_) {
        store_->Set(WebHostOf(tab.url), percent);
        for (TabInfo& other : tabs) Apply(other);
    }
    SyncSign(&tab);
}

void CPageZoom::Apply(TabInfo& tab) const {
    if (!store_) return;
    const std::u16string host = WebHostOf(tab.url);
    if (host.empty()) return;
    const double factor = store_->Get(host) / 100.0;
    // The 0.001 tolerance skips the call when the page already has the factor, as for the tab Set
    // has just zoomed.
    if (std::abs(tab.webkit->GetZoomFactor() - factor) > 0.001) tab.webkit->SetZoomFactor(factor);
}

void CPageZoom::SyncSign(const TabInfo* current) {
    if (!sign_) return;
    const int percent = current ? PercentOf(*current) : 100;
    const bool shown = percent != 100;
    if (shown) sign_->SetText(FormatText(u"%d%%", percent));
    if (sign_->IsVisible() != shown) sign_->SetVisible(shown);
}
