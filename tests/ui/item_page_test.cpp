/*
 * Runs the real window from ItemPageWindowTest against the service behind StandIn(), which
 * Misbehave reconfigures per path and whose received request bodies BodiesOf returns. Each test
 * loads item addresses into a tab and waits with WaitForBlock until the injected button block
 * matches. It reads that block through Blocks: each button's text, image and href, and the element
 * it follows. The tests cover the first tab, reloads and repeated loads, the coupon toolbar
 * button, button choice, id parsing, failed conversions, hostile service text, a slow service, and
 * tabs closed or navigated before their answer.
 */
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "dui/core/window_api.h"
#include "engine/cef_webkit_ui.h"
#include "engine/engine_messages.h"
#include "engine/main_window.h"
#include "tests/ui/item_page_fixture.h"

namespace {

// The promotion slot the window converts with. It ends every converted link, and an address that
// carries it gets commission2.
constexpr char16_t kSlot[] = u"mm_240917355_31850462_72095318";

class ItemPageButtons : public ItemPageWindowTest {
protected:
    // The stand-in's converted link for the item.
    static QString LinkOf(int64_t item) {
        // The href each button should carry for the item, built from the host StandIn() reports.
        return QString::fromStdU16String(u"http://" + StandIn().HostText()) +
               QStringLiteral("/coupon?item=%1&kind=plain&pid=").arg(item) +
               QString::fromStdU16String(kSlot);
    }
    // A background image in the quoted url("…") form that Blocks reports, under ImageBase().
    static QString Image(const char* name) {
        return QStringLiteral("url(\"%1/inner/%2\")")
            .arg(QString::fromStdU16String(ImageBase()), QLatin1String(name));
    }
    // True only for exactly one button when coupon is empty, or for a coupon button first when it
    // is not. The last button must be the commission button with the given text and image.
    static bool Shows(const ButtonBlock& block, const QString& coupon, const QString& commission,
                      const char* commissionImage = "commission1.png") {
        const std::size_t count = coupon.isEmpty() ? 1 : 2;
        if (block.buttons.size() != count) return false;
        if (!coupon.isEmpty() &&
            (block.buttons[0].text != coupon || block.buttons[0].image != Image("coupon.png"))) {
            return false;
        }
        return block.buttons.back().text == commission &&
               block.buttons.back().image == Image(commissionImage);
    }
    // A conversion answer from the service with the link and a coupon of 10.
    static std::string ConversionWithLink(const std::string& link) {
        rapidjson::StringBuffer quoted;
        rapidjson::Writer<rapidjson::StringBuffer> writer(quoted);
        writer.String(link.c_str());
        return R"({"status":200,"data":{"max_commission_rate":"20.5","coupon_click_url":)" +
               std::string(quoted.GetString()) +
               R"(,"mm_coupon_click_url":"","coupon_info":"满59元减10元","mm_coupon_info":""}})";
    }
};

// The first tab shows item 520000000001 at startup, and its block must follow the tb-meta element.
TEST_F(ItemPageButtons, TheFirstTabsItemPageGetsOneBlockAfterItsPriceBlock) {
    TabInfo& tab = Current();
    EXPECT_EQ(Client().TabCount(), 1);
    ASSERT_TRUE(WaitForBlock(tab, [](const ButtonBlock& block) {
        return Shows(block, QStringLiteral("10"), QStringLiteral("佣金10.23元"));
    })) << "price 59.90, coupon 10, rate 20.5";
    const ButtonBlock block = Blocks(tab)[0];
    EXPECT_EQ(block.after, QStringLiteral("tb-meta"));
    for (const ButtonBlock::Button& button : block.buttons) {
        EXPECT_EQ(button.href, LinkOf(520000000001));
    }
    // The stand-in draws the images the buttons show.
    EXPECT_TRUE(WaitUntil([&tab] {
        return RunPageScript(
                   tab, QStringLiteral("var image = new Image(); image.src = '%1/inner/coupon.png';"
                                       "window.couponImage = image; true")
                            .arg(QString::fromStdU16String(ImageBase())))
                   .toBool() &&
               WaitUntil(
                   [&tab] {
                       // The image's natural width of 135 equals the coupon button width in the
                       // block template. The inner wait allows 3000 ms for the image to load.
                       return RunPageScript(tab, QStringLiteral("window.couponImage.naturalWidth"))
                                  .toInt() == 135;
                   },
                   3000);
    }));
}

TEST_F(ItemPageButtons, ReloadsRepeatedLoadsAndTheCouponButtonLeaveOneBlock) {
    TabInfo& tab = Current();
    const std::u16string url = ItemUrl("id=520000000001");
    auto complete = [](const ButtonBlock& block) {
        return Shows(block, QStringLiteral("10"), QStringLiteral("佣金10.23元"));
    };
    ASSERT_TRUE(LoadAgain(tab, url));
    ASSERT_TRUE(WaitForBlock(tab, complete));

    // The address is cleared so the wait below can pass only once the reload has reported the
    // address again.
    tab.url.clear();
    tab.webkit->Reload();
    ASSERT_TRUE(WaitUntil([&tab, &url] { return tab.url == url && !tab.loading; }));
    ASSERT_TRUE(WaitForBlock(tab, complete));

    ASSERT_TRUE(LoadAgain(tab, url));
    // Two loads in a row still leave one complete block.
    ASSERT_TRUE(LoadAgain(tab, url));
    ASSERT_TRUE(WaitForBlock(tab, complete));

    // The coupon button asks again and replaces the buttons in place.
    RunPageScript(tab,
                  QStringLiteral("document.querySelectorAll('.kx-area a').forEach(function (a) {"
                                 "  a.dataset.old = '1'; }); true"));
    ASSERT_NO_FATAL_FAILURE(Click(u"btn_navbar_coupon"));
    // Anchors were marked data-old before the click. No mark may survive and only one block may
    // exist, so the click must replace the buttons rather than add new ones beside them.
    ASSERT_TRUE(WaitUntil([&tab, &complete] {
        const std::vector<ButtonBlock> blocks = Blocks(tab);
        return blocks.size() == 1 && complete(blocks[0]) &&
               RunPageScript(tab, QStringLiteral("document.querySelectorAll('a[data-old]').length"))
                       .toInt() == 0;
    }));
    // Every load and the click asked the service once each.
    EXPECT_EQ(BodiesOf("/v1/get-privilege").size(), 5u);
}

// Item 520000000003 has no coupon, so only the commission button shows, at 0.50.
TEST_F(ItemPageButtons, CouponAndPromotionSlotChooseTheButtons) {
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, ItemUrl("id=520000000003")));
    EXPECT_TRUE(WaitForBlock(tab, [](const ButtonBlock& block) {
        return Shows(block, QString(), QStringLiteral("佣金0.50元"));
    })) << "no coupon: the commission button alone";

    // The same item with &pid= and the slot appended switches the commission image to commission2.
    ASSERT_TRUE(LoadAgain(
        tab, ItemUrl("id=520000000001&pid=" + QString::fromStdU16String(kSlot).toStdString())));
    EXPECT_TRUE(WaitForBlock(tab, [](const ButtonBlock& block) {
        return Shows(block, QStringLiteral("10"), QStringLiteral("佣金10.23元"), "commission2.png");
    })) << "the address carries the promotion slot";
}

// xid=5 alone must ask nothing, while xid=5&id=7 asks with item 7.
TEST_F(ItemPageButtons, TheItemIdComesFromTheIdParameter) {
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, ItemUrl("xid=5")));
    ASSERT_TRUE(LoadAgain(tab, ItemUrl("xid=5&id=7")));
    // One price lookup body means the single lookup that started has reached its second request.
    ASSERT_TRUE(WaitUntil([] { return BodiesOf("/v1/get-item-info").size() == 1; }));
    std::vector<std::string> asked = BodiesOf("/v1/get-privilege");
    ASSERT_EQ(asked.size(), 1u) << "xid=5 alone asks nothing";
    EXPECT_NE(asked[0].find("&itemid=7&"), std::string::npos) << asked[0];

    // Later counts start again at one, so Reset clears the recorded bodies.
    ASSERT_TRUE(StandIn().Reset());
    ASSERT_TRUE(LoadAgain(tab, ItemUrl("id=123abc")));
    ASSERT_TRUE(WaitUntil([] { return BodiesOf("/v1/get-item-info").size() == 1; }));
    asked = BodiesOf("/v1/get-privilege");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("&itemid=123&"), std::string::npos) << asked[0];
}

// The v1 path answers with a 502, and the v2 body's msg is what reaches the alert. No coupon
// button shows, and a click alerts the message, a newline, then the detail prefix followed by the
// service's text.
TEST_F(ItemPageButtons, AFailedConversionShowsItsReasonOnClick) {
    ASSERT_TRUE(StandIn().Misbehave("/v1/get-privilege", {{"status", "502"}}));
    ASSERT_TRUE(
        StandIn().Misbehave("/v2/get-privilege",
                            {{"body", "{\"status\":500,\"msg\":\"商品不存在：item-not-exist\"}"}}));
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, ItemUrl("id=520000000001")));
    ASSERT_TRUE(WaitForBlock(tab, [](const ButtonBlock& block) {
        return Shows(block, QString(), QStringLiteral("商品未参加推广"));
    }));
    EXPECT_EQ(ClickFirstButton(tab),
              QStringList{
                  QStringLiteral("该商品没有参加活动\n转链错误详情：商品不存在：item-not-exist")});
}

TEST_F(ItemPageButtons, HostileTextsFromTheServiceShowAsTextAndRunNothing) {
    const std::string hostile =
        "http://127.0.0.1/x?a='\"><img src=x onerror=\"window.pwned=1\">\n\r\u2028"
        "</script><script>window.pwned=2</script>&b=%22);window.pwned=3;//{commission}";
    struct Row {
        std::string link;
        QString href;  // null: there is no link, and a click tells so
    } rows[] = {
        {hostile, QString::fromStdString(hostile)},
        {"javascript:window.pwned=4", QString()},
        {" JavaScript:window.pwned=5//http://", QString()},
        {"data:text/html,<script>parent.pwned=6</script>", QString()},
    };
    TabInfo& tab = Current();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        // Each row replaces only the link; the coupon stays 10, so both buttons still show.
        ASSERT_TRUE(
            StandIn().Misbehave("/v1/get-privilege", {{"body", ConversionWithLink(row.link)}}));
        ASSERT_TRUE(LoadAgain(tab, ItemUrl("id=520000000001")));
        ASSERT_TRUE(WaitForBlock(tab, [](const ButtonBlock& block) {
            return Shows(block, QStringLiteral("10"), QStringLiteral("佣金10.23元"));
        }));
        const ButtonBlock block = Blocks(tab)[0];
        // A hostile web link reads back from the page unchanged, which shows the escaping was
        // undone only by the browser's own decoding.
        if (!row.href.isNull()) {
            for (const ButtonBlock::Button& button : block.buttons) {
                EXPECT_EQ(button.href.toStdString(), row.href.toStdString());
            }
        } else {
            EXPECT_EQ(ClickFirstButton(tab),
                      QStringList{QStringLiteral("转链失败，没有可用的推广链接")});
        }
        // After every row no img or script element may sit in the block, and no injected code may
        // have set window.pwned.
        EXPECT_EQ(RunPageScript(tab, QStringLiteral("document.querySelectorAll("
                                                    "'.kx-area img, .kx-area script').length"))
                      .toInt(),
                  0);
        EXPECT_EQ(RunPageScript(tab, QStringLiteral("typeof window.pwned")).toString(),
                  QStringLiteral("undefined"));
    }
}

TEST_F(ItemPageButtons, ASlowServiceLeavesTheWindowResponding) {
    // Every conversion answer is held for 4000 ms, longer than the window work below.
    ASSERT_TRUE(StandIn().Misbehave("/v1/get-privilege", {{"delay_ms", "4000"}}));
    TabInfo& first = Current();
    const std::u16string firstKey = first.key;
    ASSERT_TRUE(LoadAgain(first, ItemUrl("id=520000000002")));

    // While the service keeps the lookup waiting, a posted message is handled, and another
    // tab is opened, selected and closed.
    ASSERT_TRUE(PostMessage(Frame().GetHWND(), WM_BROWSER_OPEN_NEW_TAB, 0,
                            reinterpret_cast<LPARAM>(new CefString(u"about:blank"))));
    // The posted message was handled while the lookup was held.
    ASSERT_TRUE(WaitUntil([this] { return Client().TabCount() == 2; }));
    const std::u16string secondKey = Client().Tabs()[1].key;
    EXPECT_EQ(Client().CurrentTab()->key, secondKey);
    Client().SelectTab(firstKey);
    EXPECT_TRUE(Client().CloseTab(secondKey));
    EXPECT_EQ(Client().TabCount(), 1);
    TabInfo& tab = Current();
    EXPECT_TRUE(Blocks(tab).empty()) << "the answer was not in yet";
    // Nothing for the held path is in BodiesOf yet, so the lookup is still waiting.
    EXPECT_TRUE(BodiesOf("/v1/get-privilege").empty());

    // Item 520000000002 has coupon 15 and rate 12.5, so (89 − 15) × 12.5 / 100 gives 9.25. Its
    // block follows tm-fcs-panel.
    EXPECT_TRUE(WaitForBlock(tab, [](const ButtonBlock& block) {
        return block.after == QStringLiteral("tm-fcs-panel") &&
               Shows(block, QStringLiteral("15"), QStringLiteral("佣金9.25元"));
    }));
}

TEST_F(ItemPageButtons, ATabClosedOrNavigatedBeforeTheAnswerGetsNothing) {
    TabInfo& first = Current();
    ASSERT_TRUE(LoadAgain(first, ItemUrl("id=520000000001")));
    ASSERT_TRUE(WaitForBlock(first, [](const ButtonBlock& block) {
        return Shows(block, QStringLiteral("10"), QStringLiteral("佣金10.23元"));
    }));
    // The price lookup, the second request, is held: the conversion shows the lookup began.
    ASSERT_TRUE(StandIn().Reset());
    // The price lookup is held for 1500 ms so the tab can be closed or navigated while its answer
    // is out.
    ASSERT_TRUE(StandIn().Misbehave("/v1/get-item-info", {{"delay_ms", "1500"}}));
    // Waits until the latest conversion body names the item, so the lookup has surely begun.
    auto begun = [](const char* item) {
        return WaitUntil([item] {
            const std::vector<std::string> asked = BodiesOf("/v1/get-privilege");
            return !asked.empty() && asked.back().find(item) != std::string::npos;
        });
    };

    // Closed: its answer goes nowhere, in particular not into the tab left.
    Client().NewTab(-1, true, ItemUrl("id=520000000002"));
    const std::u16string closing = Client().CurrentTab()->key;
    // The new tab's lookup is under way before it is closed.
    ASSERT_TRUE(begun("itemid=520000000002&"));
    EXPECT_TRUE(Client().CloseTab(closing));
    TabInfo& left = Current();
    // The held price answer has arrived, so any stray block from it would appear within the next
    // second.
    ASSERT_TRUE(WaitUntil([] { return BodiesOf("/v1/get-item-info").size() == 1; }));
    // EXPECT_FALSE means the left tab's block stayed exactly the item-1 block for the whole 1000
    // ms.
    EXPECT_FALSE(WaitUntil(
        [&left] {
            const std::vector<ButtonBlock> blocks = Blocks(left);
            return blocks.size() != 1 ||
                   !Shows(blocks[0], QStringLiteral("10"), QStringLiteral("佣金10.23元"));
        },
        1000));

    // Navigated to a page that is no item page (the same shop page under another host): the
    // old page's answer must not land there, although it has a price block to land after.
    ASSERT_TRUE(StandIn().Reset());
    ASSERT_TRUE(StandIn().Misbehave("/v1/get-item-info", {{"delay_ms", "1500"}}));
    ASSERT_TRUE(LoadAgain(left, ItemUrl("id=520000000002")));
    ASSERT_TRUE(begun("itemid=520000000002&"));
    // The same path under the service's own host is no item page here, so the old answer must find
    // nothing to land on.
    ASSERT_TRUE(LoadAgain(left, u"http://" + StandIn().HostText() + u"/item.htm?id=520000000002"));
    ASSERT_TRUE(WaitUntil([] { return BodiesOf("/v1/get-item-info").size() == 1; }));
    EXPECT_FALSE(WaitUntil([&left] { return !Blocks(left).empty(); }, 1000));

    // Navigated: the old page's answer comes first and is dropped; the new page gets its own.
    ASSERT_TRUE(StandIn().Reset());
    ASSERT_TRUE(StandIn().Misbehave("/v1/get-item-info", {{"delay_ms", "1500"}}));
    ASSERT_TRUE(LoadAgain(left, ItemUrl("id=520000000002")));
    ASSERT_TRUE(begun("itemid=520000000002&"));
    ASSERT_TRUE(LoadAgain(left, ItemUrl("id=520000000003")));
    // The observer logs the text of every block that ever appears, even briefly, so a stale item-2
    // block replaced later would still be caught.
    RunPageScript(
        left, QStringLiteral("window.seen = [];"
                             "new MutationObserver(function () {"
                             "  document.querySelectorAll('.kx-area').forEach(function (block) {"
                             "    window.seen.push(block.textContent); });"
                             "}).observe(document.body, {childList: true, subtree: true}); true"));
    EXPECT_TRUE(WaitForBlock(left, [](const ButtonBlock& block) {
        return Shows(block, QString(), QStringLiteral("佣金0.50元"));
    }));
    const QStringList seen = RunPageScript(left, QStringLiteral("window.seen")).toStringList();
    EXPECT_FALSE(seen.isEmpty());
    // 9.25 is item 2's commission; the old page's answer must never have appeared on the page at
    // all.
    for (const QString& text : seen) {
        EXPECT_FALSE(text.contains(QStringLiteral("9.25"))) << text.toStdString();
    }
}

}  // namespace
