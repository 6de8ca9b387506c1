#pragma once
// A real browser frame against the stand-in service, its first tab on the stand-in's sample
// item page under an item host name (the test run's hosts file maps it to 127.0.0.1), and ways
// to look at the buttons in its pages.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/stand_in_process.h"
#include "tests/ui/browser_window_fixture.h"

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

class ItemPageWindowTest : public BrowserWindowTest {
protected:
    // How long the frame's pages wait for a price block before the card.
    static constexpr int kAnchorWaitMs = 2000;

    // Opens a frame whose home page is the first sample item, with the service and the image
    // host on the stand-in; the stand-in (one for the test program) starts without rules.
    void SetUp() override;
    // The settings SetUp opens the frame with.
    static BrowserSettings ItemPageSettings();
    // Opens the frame with the settings, the stand-in without rules, and waits for its first tab.
    void OpenItemFrame(const BrowserSettings& settings, HistoryActions historyActions = {});

    static StandInProcess& StandIn();
    // "http://<host>:<port>/item.htm?" + query
    static std::u16string ItemUrl(const std::string& query,
                                  const std::string& host = "item.taobao.com");
    static std::u16string ImageBase();
    TabInfo& Current() { return *Client().CurrentTab(); }

    // The script's result in the tab's page (invalid when the page did not answer in time).
    static QVariant RunPageScript(TabInfo& tab, const QString& script);
    static std::vector<ButtonBlock> Blocks(TabInfo& tab);
    // Waits until the tab's page has exactly one block and the check holds for it.
    static bool WaitForBlock(TabInfo& tab, const std::function<bool(const ButtonBlock&)>& check);
    // Loads the URL afresh in the tab (also when the tab shows it already) and waits until the
    // load has ended.
    bool LoadAgain(TabInfo& tab, const std::u16string& url);
    // The request bodies the stand-in received for the path since its last reset.
    static std::vector<std::string> BodiesOf(const std::string& path);
    // Clicks the block's first button with alerts recorded instead of shown; their texts.
    static QStringList ClickFirstButton(TabInfo& tab);
};
