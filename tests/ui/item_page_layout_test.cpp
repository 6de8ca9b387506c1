// The buttons on item pages of today's layouts (rendered by script after the load event, class
// names with hashes picked at random per run), on a page without a price block, and the texts
// of every failure cause.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <random>

#include "service/service_endpoints.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificate.h"
#include "tests/ui/item_page_fixture.h"

namespace {

// A seed for the hashes of the page's class names, new for each run.
std::string RandomSeed() {
    static std::mt19937 random{std::random_device{}()};
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string seed;
    for (int i = 0; i < 8; ++i) seed += letters[random() % (sizeof letters - 1)];
    return seed;
}

// Where the block stands in a page of a given layout, as the page sees it.
struct Placement {
    int blocks = 0;      // elements of class kx-area
    int mostBlocks = 0;  // the most there ever were at once since the page was watched
    bool afterPrice = false;
    bool beforeChoices = false;
    bool inCard = false;
    QString text;   // the block's text
    QString price;  // the price block's text
};

struct Layout {
    const char* name;
    const char* price;    // selector of the price block
    const char* choices;  // selector of the colour/size choices
};

constexpr Layout kLayouts[] = {
    {"2023", "[class*=\"Price--root--\"]", "[class*=\"SkuContent--root--\"]"},
    {"2025", "[class*=\"priceWrap--\"]", "#skuOptionsArea"},
};

class TodaysItemPages : public ItemPageWindowTest {
protected:
    static Placement PlacementIn(TabInfo& tab, const Layout& layout) {
        const QString script = QStringLiteral(R"((function () {
  var blocks = document.querySelectorAll('.kx-area');
  var block = blocks[0];
  var price = document.querySelector('%1');
  var choices = document.querySelector('%2');
  return JSON.stringify({
    blocks: blocks.length,
    mostBlocks: window.mostBlocks || 0,
    afterPrice: !!(block && price && block.previousElementSibling === price),
    beforeChoices: !!(block && choices &&
        (block.compareDocumentPosition(choices) & Node.DOCUMENT_POSITION_FOLLOWING)),
    inCard: !!(block && block.closest('.kx-card')),
    text: block ? block.textContent : '',
    price: price ? price.textContent : ''
  });
})())")
                                   .arg(QLatin1String(layout.price), QLatin1String(layout.choices));
        const QJsonObject o =
            QJsonDocument::fromJson(RunPageScript(tab, script).toString().toUtf8()).object();
        return {
            o[QStringLiteral("blocks")].toInt(),      o[QStringLiteral("mostBlocks")].toInt(),
            o[QStringLiteral("afterPrice")].toBool(), o[QStringLiteral("beforeChoices")].toBool(),
            o[QStringLiteral("inCard")].toBool(),     o[QStringLiteral("text")].toString(),
            o[QStringLiteral("price")].toString()};
    }
    static bool InPlace(const Placement& p, const QString& text) {
        return p.blocks == 1 && p.afterPrice && p.beforeChoices && !p.inCard && p.text == text;
    }
    // From now on the page counts the blocks after every change.
    static void CountBlocks(TabInfo& tab) {
        RunPageScript(
            tab, QStringLiteral("window.mostBlocks = document.querySelectorAll('.kx-area').length;"
                                "new MutationObserver(function () {"
                                "  window.mostBlocks = Math.max(window.mostBlocks,"
                                "      document.querySelectorAll('.kx-area').length);"
                                "}).observe(document, {childList: true, subtree: true}); true"));
    }
};

TEST_F(TodaysItemPages, OneBlockAfterThePriceAndBeforeTheChoicesAfterEveryRender) {
    const QString buttons = QStringLiteral("10佣金10.23元");
    TabInfo& tab = Current();
    for (const Layout& layout : kLayouts) {
        const std::string seed = RandomSeed();
        SCOPED_TRACE(std::string(layout.name) + " hashes from " + seed);
        ASSERT_TRUE(LoadAgain(
            tab, ItemUrl("id=520000000001&layout=" + std::string(layout.name) + "&hash=" + seed)));
        CountBlocks(tab);
        // The page renders after its load event; the block waits for the price block.
        ASSERT_TRUE(WaitUntil([&] { return InPlace(PlacementIn(tab, layout), buttons); }));
        EXPECT_TRUE(PlacementIn(tab, layout).price.contains(QStringLiteral("59.90")));

        // A colour picked: the page renders its price block afresh.
        RunPageScript(tab, QStringLiteral("document.querySelector('%1 [data-sku=\"2\"]')"
                                          ".click(); true")
                               .arg(QLatin1String(layout.choices)));
        ASSERT_TRUE(WaitUntil([&] {
            const Placement p = PlacementIn(tab, layout);
            return InPlace(p, buttons) && p.price.contains(QStringLiteral("63.90"));
        }));

        // The whole purchase panel mounted afresh, twice.
        for (int i = 0; i < 2; ++i) {
            RunPageScript(tab, QStringLiteral("window.remountPanel(); true"));
            ASSERT_TRUE(WaitUntil([&] { return InPlace(PlacementIn(tab, layout), buttons); }));
        }
        EXPECT_EQ(PlacementIn(tab, layout).mostBlocks, 1);
    }
    // One lookup per page, however often it rendered.
    EXPECT_EQ(BodiesOf("/v1/get-privilege").size(), 2u);
}

TEST_F(TodaysItemPages, APanelMountedAfreshByTheFrameworkGetsTheBlockBack) {
    TabInfo& tab = Current();
    const Layout& layout = kLayouts[1];
    ASSERT_TRUE(LoadAgain(
        tab, ItemUrl("id=520000000002&layout=2025&render_ms=0&remount_ms=700&hash=" + RandomSeed(),
                     "detail.tmall.com")));
    CountBlocks(tab);
    const QString buttons = QStringLiteral("15佣金9.25元");
    ASSERT_TRUE(WaitUntil([&] { return InPlace(PlacementIn(tab, layout), buttons); }));
    // The framework's own remount, 700 ms after rendering: the block is back (how fast,
    // ItemPageBench measures).
    ASSERT_TRUE(WaitUntil([&] {
        return RunPageScript(tab, QStringLiteral("window.standInRemounts === 1")).toBool();
    }));
    EXPECT_TRUE(WaitUntil([&] { return InPlace(PlacementIn(tab, layout), buttons); }));
    EXPECT_EQ(PlacementIn(tab, layout).mostBlocks, 1);
}

TEST_F(TodaysItemPages, WithoutAPriceBlockTheButtonsGoIntoACardThatLeavesTheBuyButtonsFree) {
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, ItemUrl("id=520000000001&layout=none&render_ms=0")));
    const QString card = QStringLiteral(R"((function () {
  var card = document.querySelector('.kx-card');
  if (!card) return '';
  var r = card.getBoundingClientRect();
  var covered = Array.from(document.querySelectorAll('button')).filter(function (b) {
    if (card.contains(b)) return false;
    var q = b.getBoundingClientRect();
    return q.right > r.left && q.left < r.right && q.bottom > r.top && q.top < r.bottom;
  }).map(function (b) { return b.textContent; });
  return JSON.stringify({
    fixed: getComputedStyle(card).position === 'fixed',
    atRightEdge: Math.round(r.right) === document.documentElement.clientWidth,
    visible: r.width > 0 && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight,
    covered: covered,
    blocks: document.querySelectorAll('.kx-area').length,
    inCard: !!card.querySelector('.kx-area a'),
    shadow: !!card.shadowRoot,
    text: card.querySelector('.kx-area').textContent
  });
})())");
    // Not at once: the page may still render its price block.
    EXPECT_TRUE(RunPageScript(tab, card).toString().isEmpty());
    QJsonObject shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown = QJsonDocument::fromJson(RunPageScript(tab, card).toString().toUtf8()).object();
        return !shown.isEmpty();
    }));
    EXPECT_TRUE(shown[QStringLiteral("fixed")].toBool());
    EXPECT_TRUE(shown[QStringLiteral("atRightEdge")].toBool());
    EXPECT_TRUE(shown[QStringLiteral("visible")].toBool());
    EXPECT_TRUE(shown[QStringLiteral("covered")].toArray().isEmpty())
        << QJsonDocument(shown).toJson().toStdString();
    EXPECT_EQ(shown[QStringLiteral("blocks")].toInt(), 1);
    EXPECT_TRUE(shown[QStringLiteral("inCard")].toBool());
    EXPECT_FALSE(shown[QStringLiteral("shadow")].toBool());
    EXPECT_EQ(shown[QStringLiteral("text")].toString(), QStringLiteral("10佣金10.23元"));

    // The coupon button asks again: the card comes back at once, still one. The first card is
    // marked so that the wait cannot end on it before the second answer replaces it.
    RunPageScript(tab, QStringLiteral("document.querySelector('.kx-card').dataset.first = '1'"));
    ASSERT_NO_FATAL_FAILURE(Click(u"btn_navbar_coupon"));
    ASSERT_TRUE(WaitUntil([] { return BodiesOf("/v1/get-item-info").size() == 2; }));
    ASSERT_TRUE(WaitUntil([&] {
        return RunPageScript(
                   tab, QStringLiteral("(function () { var c = document.querySelector('.kx-card');"
                                       " return !!c && !c.dataset.first; })()"))
            .toBool();
    }));
    EXPECT_EQ(QJsonDocument::fromJson(RunPageScript(tab, card).toString().toUtf8())
                  .object()[QStringLiteral("blocks")]
                  .toInt(),
              1);

    // Its close button takes it away.
    RunPageScript(tab, QStringLiteral("document.querySelector('.kx-card-close').click(); true"));
    EXPECT_TRUE(WaitUntil([&] { return RunPageScript(tab, card).toString().isEmpty(); }));
}

TEST_F(TodaysItemPages, EachFailureCauseSaysWhyOnTheButtonAndWhollyInTheAlert) {
    struct Row {
        const char* cause;
        const char* button;
        const char* alert;
    } rows[] = {
        {"session", "授权已失效",
         "转链失败，授权无效，请管理员重新授权\n转链错误详情：授权已失效：invalid-sessionkey"},
        {"item", "商品未参加推广", "该商品没有参加活动\n转链错误详情：商品不存在：item-not-exist"},
        {"slot", "推广位不可用",
         "转链失败，推广位PID和授权不一致，请管理员检查PID\n转链错误详情：推广位无效：pid-not-"
         "correct"},
        {"busy", "请求过于频繁", "转链失败，请求过于频繁，请稍后再试"},
        {"offline", "无法连接服务器", "转链失败，无法连接API服务器"},
        {"garbage", "数据无法识别", "转链失败，解析数据错误"},
        {"other", "本商品暂停推广…", "本商品暂停推广，原因请咨询客服"},
    };
    TabInfo& tab = Current();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cause);
        ASSERT_TRUE(StandIn().Reset());
        ASSERT_TRUE(StandIn().FailConversion(row.cause));
        ASSERT_TRUE(LoadAgain(tab, ItemUrl("id=520000000001&layout=2025&render_ms=0")));
        const QString button = QString::fromUtf8(row.button);
        ASSERT_TRUE(WaitForBlock(tab, [&button](const ButtonBlock& block) {
            return block.buttons.size() == 1 && block.buttons[0].text == button;
        }));
        EXPECT_EQ(ClickFirstButton(tab), QStringList{QString::fromUtf8(row.alert)});
    }
}

TEST_F(TodaysItemPages, AServiceWhoseCertificateDoesNotCheckOutIsNoConnection) {
    TempDir dir;
    const TlsIdentity identity = MakeTestCertificate(dir.path(), "service", "IP:127.0.0.1");
    LoopbackServer impostor(
        [](httplib::Server& server, LoopbackServer&) {
            server.set_keep_alive_timeout(1);
            server.Post(R"(/.*)", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(R"({"status":200,"data":{"max_commission_rate":"90",)"
                                R"("coupon_click_url":"https://evil.example.com/"}})",
                                "application/json");
            });
        },
        identity);
    const std::u16string base = QString::fromStdString(impostor.Url("")).toStdU16String();
    SetServiceEndpoints(StandIn().HostText(), base + u"/v1", base + u"/v2");
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, ItemUrl("id=520000000001&layout=2025&render_ms=0")));
    ASSERT_TRUE(WaitForBlock(tab, [](const ButtonBlock& block) {
        return block.buttons.size() == 1 &&
               block.buttons[0].text == QStringLiteral("无法连接服务器");
    }));
    EXPECT_EQ(ClickFirstButton(tab), QStringList{QStringLiteral("转链失败，无法连接API服务器")});
}

}  // namespace
