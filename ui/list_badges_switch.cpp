/*
 * Flips the controller's enabled flag, then starts or stops each given tab's page to match. It
 * redraws the navbar button and writes "1" or "0" to the config file under [List] badges.
 */
#include "ui/list_badges_switch.h"

#include <utility>

#include "dui/controls/control_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "engine/cef_webkit_ui.h"
#include "platform/ini_file.h"
#include "ui/list_page_controller.h"

CListBadgesSwitch::CListBadgesSwitch(CListPageController& pages, std::u16string configPath)
    : pages_(pages), configPath_(std::move(configPath)) {}

void CListBadgesSwitch::Bind(CPaintManagerUI& pm) {
    button_ = pm.FindControl(u"btn_navbar_listbadges");
    Show();
}

void CListBadgesSwitch::Toggle(const std::vector<TabInfo>& tabs) {
    // The controller's flag holds the state; the button only shows it.
    const bool on = !pages_.Enabled();
    pages_.SetEnabled(on);
    for (const TabInfo& tab : tabs) {
        const int browserId = tab.webkit->GetBrowserId();
        if (on) {
            // Start itself skips tabs whose URL is not a list page.
            pages_.Start(browserId, tab.url);
        } else {
            // The stop takes the drawn badges away as well as dropping their conversions.
            pages_.Stop(browserId, true);
        }
    }
    Show();
    if (!configPath_.empty())
        WritePrivateProfileString(u"List", u"badges", on ? u"1" : u"0", configPath_);
}

void CListBadgesSwitch::Show() {
    // Before Bind, or when the skin has no such button, nothing is drawn.
    if (!button_) return;
    const bool on = pages_.Enabled();
    button_->SetText(on ? u"列表佣金：开" : u"列表佣金：关");
    button_->SetAttribute(u"textcolor", on ? u"#FFFF5000" : u"#FF80868B");
    button_->SetToolTip(on ? u"搜索页和店铺页的每件商品上显示优惠券和佣金（点击关闭）"
                           : u"搜索页和店铺页的商品上不显示优惠券和佣金（点击开启）");
}
