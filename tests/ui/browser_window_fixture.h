#pragma once
// The browser's frame window in the test process, pointed at the stand-in service, with the
// item-detail host names resolved to 127.0.0.1 (the test runs with a private hosts file), and
// ways to look into its pages.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <string>
#include <vector>

#include "../support/stand_in_process.h"
#include "client_ui.h"
#include "frame_wnd.h"

// Runs the UI thread's events until done() holds; false when the bound passed first.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// One block of buttons in a page, as the page shows it.
struct ButtonBlock {
    QString after;  // class of the element right before the block
    struct Button {
        QString href;   // the attribute as the page holds it
        QString text;   // what the button says
        QString image;  // its background image address
    };
    std::vector<Button> buttons;
};

class BrowserWindowTest : public testing::Test {
public:
    static void SetUpTestSuite();

protected:
    static StandInProcess& StandIn();
    // "http://item.taobao.com:<port>/item.htm?" + query
    static std::u16string ItemUrl(const std::string& query);
    static std::u16string ImageBase();
    static CClientUI& Client() { return *g_pClientUI; }
    static TabInfo& Current() { return *Client().CurrentTab(); }

    // The script's result in the tab's page (invalid when the page did not answer in time).
    static QVariant RunScript(TabInfo& tab, const QString& script);
    static std::vector<ButtonBlock> Blocks(TabInfo& tab);
    // Waits until the tab's page has exactly one block whose buttons satisfy the check.
    static bool WaitForBlock(TabInfo& tab, const std::function<bool(const ButtonBlock&)>& check);
    // Loads the URL in the tab and waits until the load has ended.
    static bool Load(TabInfo& tab, const std::u16string& url);
    static bool WaitLoaded(TabInfo& tab, const std::u16string& url);
    // The request bodies the stand-in received for the path since its last reset.
    static std::vector<std::string> BodiesOf(const std::string& path);
    // Clicks the block's first button with alerts recorded instead of shown; the alerts' texts.
    static QStringList ClickFirstButton(TabInfo& tab);
    // Sends the skin's click notification for the named control, as a real click does.
    static void ClickControl(const std::u16string& name);
};
