// The badges of the list pages end to end: real frames with the stand-in's search and shop pages
// and its affiliate service.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <QGuiApplication>
#include <QProcess>
#include <QWebEngineView>
#include <algorithm>
#include <set>

#include "dui/desktop/clipboard.h"
#include "engine/cef_browser.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "store/history_store.h"
#include "tests/ui/list_page_fixture.h"

namespace {

// The pid written into the seeded cache answers, and the one expected in the coupon links that a
// badge opens and copies.
constexpr char16_t kSlot[] = u"mm_240917355_31850462_72095318";
// A first search page draws 48 cards, 4 of them ads. loadMoreResults adds 12 more. So a first load
// asks for 48 - 4 = 44 conversions.
constexpr size_t kFirstPage = 48;
constexpr size_t kAds = 4;
constexpr size_t kMorePage = 12;
constexpr int64_t kUnknownItem = 539999999999;

// The figures of a few items, worked out by hand from the stand-in's catalogue: the card's price,
// the coupon and the rate give (price - coupon) x rate / 100 in single precision.
struct Figure {
    int64_t id;
    const char* text;
};
const std::vector<Figure> kSearchFigures = {
    {530000000001, "券10 佣约¥1.63"},  // 46.13, 10 off, 4.50 %: 1.62585
    {530000000002, "券15 佣约¥3.41"},  // 83.26, 15 off, 5.00 %: 3.413
    {530000000003, "券5 佣约¥7.50"},   // 120.39, 5 off, 6.50 %: 7.50035 (a Tmall item)
    {530000000004, "佣约¥11.03"},      // 157.52, no coupon, 7.00 %: 11.0264
    {kUnknownItem, "商品未参加推广"},  // the service knows no such item
};
const std::vector<Figure> kShopFigures = {
    {530000000101, "券15 佣约¥17.56"},  // 136.13, 15 off, 14.50 %: 17.56385
    {530000000102, "券5 佣约¥25.24"},   // 173.26, 5 off, 15.00 %: 25.239 (a Tmall item)
};

// Each figure's item is looked up among the cards by id. A missing card ends only this helper,
// because ASSERT returns from the void function, and the test goes on. The text must match
// exactly, and the look must be "done", except for kUnknownItem, which must be "failed".
void ExpectFigures(const std::vector<CardView>& cards, const std::vector<Figure>& figures) {
    for (const Figure& figure : figures) {
        const QString id = QString::number(figure.id);
        const auto card = std::find_if(cards.begin(), cards.end(),
                                       [&id](const CardView& c) { return c.id == id; });
        ASSERT_NE(card, cards.end()) << figure.id;
        EXPECT_EQ(card->text, QString::fromUtf8(figure.text)) << figure.id;
        EXPECT_EQ(card->look, figure.id == kUnknownItem ? "failed" : "done") << figure.id;
    }
}

struct LoggedConversion {
    int64_t item = 0;
    int status = 0;
    int64_t receivedMs = 0;
};

// The conversions the stand-in's primary API base received, in the order they came.
std::vector<LoggedConversion> PrimaryConversions(const std::string& requests) {
    std::vector<LoggedConversion> log;
    rapidjson::Document document;
    document.Parse(requests.c_str());
    // Malformed JSON or a top-level value that is not an array gives an empty log, so the callers'
    // size assertions fail.
    if (document.HasParseError() || !document.IsArray()) return log;
    for (const auto& entry : document.GetArray()) {
        // Entries for other paths are skipped. A conversion entry is expected to carry a string
        // body, an integer status and a 64-bit received_ms.
        if (!entry.IsObject() || !entry["path"].IsString() ||
            std::string(entry["path"].GetString()) != "/v1/get-privilege") {
            continue;
        }
        const std::string body = entry["body"].GetString();
        const std::size_t at = body.find("&itemid=");
        log.push_back({at == std::string::npos ? 0 : std::atoll(body.c_str() + at + 8),
                       entry["status"].GetInt(), entry["received_ms"].GetInt64()});
    }
    std::stable_sort(log.begin(), log.end(),
                     [](const LoggedConversion& a, const LoggedConversion& b) {
                         return a.receivedMs < b.receivedMs;
                     });
    return log;
}

class ListPages : public ListPageWindowTest {};

// Each SearchPages test runs once per search layout listed in INSTANTIATE_TEST_SUITE_P below.
class SearchPages : public ListPageWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SearchPages, EveryItemCardGetsOneBadgeWithItsFiguresAndAdsNone) {
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, SearchUrl(GetParam())));
    ASSERT_TRUE(WaitSettled(tab, kFirstPage));
    const std::vector<CardView> cards = Cards(tab);
    ExpectFigures(cards, kSearchFigures);
    const auto ads = std::count_if(cards.begin(), cards.end(),
                                   [](const CardView& card) { return card.id.isEmpty(); });
    EXPECT_EQ(static_cast<size_t>(ads), kAds);
    // The badge lies over the card: a card with one is as high as an ad without.
    for (const CardView& card : cards)
        EXPECT_EQ(card.height, cards[1].height) << card.id.toStdString();

    // One conversion per item, and never the item information.
    const std::vector<int64_t> converted = Conversions();
    // Ads are never converted, which gives 44 requests. Together with the per-item count of 1
    // below, this rules out both missing and repeated conversions.
    EXPECT_EQ(converted.size(), kFirstPage - kAds);
    for (const CardView& card : cards) {
        if (card.id.isEmpty()) continue;
        EXPECT_EQ(Count(converted, card.id.toLongLong()), 1u) << card.id.toStdString();
    }
    // The badges must use only the conversion path. The item-information path must have received
    // no body at all.
    EXPECT_TRUE(BodiesOf("/v1/get-item-info").empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, SearchPages, ::testing::Values("2023", "2025"));

TEST_F(ListPages, LateCardsARenderAfreshAndACopiedCardKeepOneBadgeEachAndAskNothingTwice) {
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, SearchUrl("2025")));
    ASSERT_TRUE(WaitSettled(tab, kFirstPage));

    RunPageScript(tab, QStringLiteral("loadMoreResults(); true"));
    ASSERT_TRUE(WaitSettled(tab, kFirstPage + kMorePage));
    // Every card new, the answers known: each one has its badge by the time the page is seen.
    ASSERT_TRUE(RunPageScript(tab, QStringLiteral("rerenderResults(); true")).toBool());
    // Checked once, without waiting, right after rerenderResults returns.
    for (const CardView& card : Cards(tab)) {
        if (card.id.isEmpty()) {
            EXPECT_EQ(card.badges, 0);
        } else {
            EXPECT_EQ(card.badges, 1) << card.id.toStdString();
            EXPECT_EQ(card.item, card.id);
            EXPECT_NE(card.look, "pending") << card.id.toStdString();
        }
    }
    // The page copies a card with its badge: the copy gets a badge of its own, only one.
    RunPageScript(tab, QStringLiteral("var card = document.querySelector('[id^=\"item_id_\"]');"
                                      "card.parentNode.appendChild(card.cloneNode(true)); true"));
    // The clone copies the card's link, so its item has already been answered. The page gains one
    // card, but no new conversion is needed.
    ASSERT_TRUE(WaitSettled(tab, kFirstPage + kMorePage + 1));

    const std::vector<int64_t> converted = Conversions();
    EXPECT_EQ(converted.size(), kFirstPage + kMorePage - kAds - 1);
    // The set is as large as the list only when no item was converted twice.
    EXPECT_EQ(std::set<int64_t>(converted.begin(), converted.end()).size(), converted.size());
}

TEST_F(ListPages, AReloadOrASecondSearchAskNothingForItemsKnownWithinTheCacheTime) {
    // Answers of a run before: these are too old, those still good.
    {
        // The store is seeded in its own scope, so this store object is gone before the frame
        // loads the page.
        CHistoryStore store;
        ASSERT_EQ(store.Open(ListSettings().historyPath), StoreFault::None);
        std::vector<CachedConversion> answers;
        for (int64_t n = 1; n <= 8; ++n) {
            CachedConversion answer;
            answer.itemId = 530000000000 + n;
            answer.pid = kSlot;
            // Items 1 to 4 are stamped 31 minutes ago and items 5 to 8 are stamped 25 minutes ago.
            // The test expects the first four to be asked again and the rest served from the
            // cache, so the cache time must lie between those two ages.
            answer.timeMs = UnixTimeMs() - (n <= 4 ? 31 : 25) * 60 * 1000;
            answer.message = u"转链成功";
            answer.link = u"https://s.click.example.com/earlier";
            // A coupon of 1 and a rate of 1 differ from the catalogue's figures, so the card text
            // shows whether an answer came from the cache.
            answer.coupon = 1;
            answer.rate = 1;
            answers.push_back(answer);
        }
        ASSERT_EQ(store.KeepConversions(answers), StoreFault::None);
    }

    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, SearchUrl("2023")));
    ASSERT_TRUE(WaitSettled(tab, kFirstPage));
    std::vector<int64_t> converted = Conversions();
    // The 44 items minus the 4 still fresh in the cache gives 40 requests.
    EXPECT_EQ(converted.size(), kFirstPage - kAds - 4);
    for (int64_t n = 1; n <= 8; ++n) {
        EXPECT_EQ(Count(converted, 530000000000 + n), n <= 4 ? 1u : 0u) << n;
    }
    // Kept answers show as they were kept: 1 yuan off, 1 %.
    const std::vector<CardView> cards = Cards(tab);
    const auto kept = std::find_if(cards.begin(), cards.end(),
                                   [](const CardView& c) { return c.id == "530000000005"; });
    ASSERT_NE(kept, cards.end());
    EXPECT_TRUE(kept->text.startsWith(QStringLiteral("券1 佣约¥"))) << kept->text.toStdString();

    ASSERT_TRUE(StandIn().Reset());
    ASSERT_TRUE(LoadAgain(tab, SearchUrl("2023")));
    ASSERT_TRUE(WaitSettled(tab, kFirstPage));
    // The second search uses the other layout and another query. Its checked items, 1 to 4 and the
    // unknown one, were all answered in the first load, so their figures must come from the cache.
    Client().NewTab(-1, true, SearchUrl("2025", "半身裙"));
    ASSERT_TRUE(WaitSettled(Current(), kFirstPage));
    ExpectFigures(Cards(Current()), kSearchFigures);
    EXPECT_TRUE(Conversions().empty());
}

TEST_F(ListPages, ShopPagesOfBothShapesGetTheirBadges) {
    TabInfo& tab = Current();
    for (const char* layout : {"classic", "2025"}) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(LoadAgain(tab, ShopUrl(layout)));
        // WaitSettled counts every card, ads included, so each shop layout must draw 24 cards.
        ASSERT_TRUE(WaitSettled(tab, 24));
        ExpectFigures(Cards(tab), kShopFigures);
    }
    EXPECT_EQ(Conversions().size(), 24u);
}

TEST_F(ListPages, TooManyRequestsPausesTheTabWhichRecoversAfterGrowingWaits) {
    // Five conversions are refused: the first four together, then the first one sent after the
    // pause.
    ASSERT_TRUE(StandIn().FailConversion("busy", 5));
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, SearchUrl("2023")));
    ASSERT_TRUE(WaitSettled(tab, kFirstPage));
    // No card may end showing the too-many-requests text. Refused items are asked again rather
    // than answered with that message.
    for (const CardView& card : Cards(tab)) EXPECT_NE(card.text, QStringLiteral("请求过于频繁"));

    const std::vector<LoggedConversion> log = PrimaryConversions(StandIn().Requests());
    // The 44 items plus the 5 refused requests.
    ASSERT_EQ(log.size(), kFirstPage - kAds + 5);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(log[i].status, 429) << i;
    // A second after the first refusal one conversion goes; refused, two seconds more.
    EXPECT_GE(log[4].receivedMs - log[0].receivedMs, 1000);
    EXPECT_GE(log[5].receivedMs - log[4].receivedMs, 2000);
    EXPECT_EQ(log[5].status, 200);
    // The four refused went back in their places: the page's first item goes first.
    EXPECT_EQ(log[4].item, 530000000001);
}

TEST_F(ListPages, WithSlowAnswersTheWindowAnswersAndTheCardsScrolledToGoFirst) {
    // A 700 ms delay keeps requests in flight long enough for the test to scroll and open a tab
    // while they run.
    ASSERT_TRUE(StandIn().Misbehave("/v1/get-privilege", {{"delay_ms", "700"}}));
    TabInfo& tab = Current();
    const std::u16string key = tab.key;
    ASSERT_TRUE(LoadAgain(tab, SearchUrl("2023")));
    // Waits until four requests are in flight, so the first batch is out before the page scrolls.
    ASSERT_TRUE(WaitUntil([] { return StandIn().Running() == 4; }));
    // The page scrolls half way down while the first answers are on their way.
    RunPageScript(tab, QStringLiteral("document.querySelectorAll('[class*=\"Card--doubleCard"
                                      "Wrapper--\"]')[28].scrollIntoView(); true"));
    // The item ids of every link whose box overlaps the viewport after the scroll.
    const QStringList inView =
        RunPageScript(
            tab, QStringLiteral("Array.from(document.querySelectorAll('a[href*=\"id=\"]'))"
                                ".filter(function (a) { var r = a.getBoundingClientRect();"
                                " return r.bottom > 0 && r.top < innerHeight; })"
                                ".map(function (a) { return new URL(a.href).searchParams.get('id');"
                                " })"))
            .toStringList();
    ASSERT_GE(inView.size(), 4);
    // The window goes on: a new tab opens and shows while the service has not answered yet.
    ASSERT_TRUE(Client().RunCommand({BrowserCommand::NewTab, 0}));
    EXPECT_NE(CurrentKey(), key);
    // At least one request still running shows that the new tab opened before the service had
    // answered.
    EXPECT_GT(StandIn().Running(), 0);
    Client().SelectTab(key);

    ASSERT_TRUE(WaitUntil([] { return Conversions().size() >= 8; }));
    const std::vector<LoggedConversion> converted = PrimaryConversions(StandIn().Requests());
    // Entries 4 to 7 in time order are the four requests sent after the first batch. Each must be
    // an item that was in view, so the cards scrolled to are asked for before the others.
    for (size_t i = 4; i < 8; ++i) {
        EXPECT_TRUE(inView.contains(QString::number(converted[i].item))) << converted[i].item;
    }
}

TEST_F(ListPages, AClosedTabOrAPageLeftAsksNothingMore) {
    ASSERT_TRUE(StandIn().Misbehave("/v1/get-privilege", {{"delay_ms", "500"}}));
    const auto nothingMore = [](size_t before) {
        EXPECT_TRUE(WaitUntil([] { return StandIn().Running() == 0; }));
        const size_t after = Conversions().size();
        EXPECT_LE(after, before + CListRequests::kMaxRunning);
        // Bounded: nothing more comes, however long one waits.
        EXPECT_FALSE(WaitUntil(
            [after] { return Conversions().size() > after || StandIn().Running() > 0; }, 1500));
    };

    Client().NewTab(-1, true, SearchUrl("2023"));
    const std::u16string closing = CurrentKey();
    // Four running means the tab has requests out when it is closed.
    ASSERT_TRUE(WaitUntil([] { return StandIn().Running() == 4; }));
    const size_t before = Conversions().size();
    ASSERT_TRUE(Client().CloseTab(closing));
    nothingMore(before);

    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, SearchUrl("2025")));
    ASSERT_TRUE(WaitUntil([] { return StandIn().Running() > 0; }));
    const size_t beforeLeaving = Conversions().size();
    // Leaving the list page for a plain page must stop its requests, just as closing the tab does.
    ASSERT_TRUE(LoadAgain(tab, ImageBase() + u"/"));
    nothingMore(beforeLeaving);
}

TEST_F(ListPages, TheSwitchTakesTheBadgesAwayAndBringsThemBackAndConfigKeepsIt) {
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, SearchUrl("2023")));
    ASSERT_TRUE(WaitSettled(tab, kFirstPage));
    const size_t asked = Conversions().size();
    const std::u16string config = ListSettings().configPath;
    CControlUI* button = Find(u"btn_navbar_listbadges");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetText(), u"列表佣金：开");

    Click(u"btn_navbar_listbadges");
    EXPECT_EQ(button->GetText(), u"列表佣金：关");
    // The switch's state is written under List/badges in the frame's config.cfg: "0" when off, "1"
    // when on.
    EXPECT_EQ(GetPrivateProfileString(u"List", u"badges", u"", config, 16), u"0");
    auto noBadges = [&tab] {
        const std::vector<CardView> cards = Cards(tab);
        return cards.size() == kFirstPage &&
               std::all_of(cards.begin(), cards.end(),
                           [](const CardView& c) { return c.badges == 0; });
    };
    ASSERT_TRUE(WaitUntil(noBadges));
    // Off, a page loaded afresh gets none.
    ASSERT_TRUE(LoadAgain(tab, SearchUrl("2023")));
    ASSERT_TRUE(WaitUntil(noBadges));
    // Expected to time out: for a full second no card on the fresh load may gain a badge.
    EXPECT_FALSE(WaitUntil(
        [&tab] {
            const std::vector<CardView> cards = Cards(tab);
            return std::any_of(cards.begin(), cards.end(),
                               [](const CardView& c) { return c.badges > 0; });
        },
        1000));

    Click(u"btn_navbar_listbadges");
    EXPECT_EQ(button->GetText(), u"列表佣金：开");
    EXPECT_EQ(GetPrivateProfileString(u"List", u"badges", u"", config, 16), u"1");
    // Turning the switch back on must bring the badges back to the page already loaded.
    ASSERT_TRUE(WaitSettled(tab, kFirstPage));
    EXPECT_EQ(Conversions().size(), asked) << "the answers came from the cache";
}

TEST_F(ListPages, ThePageCannotOpenOrCopyThroughABadge) {
    TabInfo& tab = Current();
    ASSERT_TRUE(LoadAgain(tab, SearchUrl("2023")));
    ASSERT_TRUE(WaitSettled(tab, kFirstPage));
    // A known clipboard value lets the test notice any copy at all.
    SetClipboardText(u"之前");
    // A click of the page's own, and the engine's prompt asked with a guessed token.
    RunPageScript(
        tab, QStringLiteral("document.querySelector('.pellora-list-badge').click();"
                            "prompt('pellora:page-action', JSON.stringify({t: 'guess', act: 'copy',"
                            " id: '530000000001'})); true"));
    // Expected to time out: neither a second tab nor a changed clipboard may appear within a
    // second.
    EXPECT_FALSE(WaitUntil(
        [this] { return Client().TabCount() > 1 || GetClipboardText() != u"之前"; }, 1000));
    EXPECT_EQ(tab.url, SearchUrl("2023")) << "nor does the card's own link go";
}

// Real input on a virtual X server (its own CTest entry): a click on a badge, a right click.
TEST_F(ListPages, RealClicksOnABadgeOpenItsLinkAndCopyItsPromotionText) {
    // The offscreen platform has no display for xdotool to drive.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a real display";
    TabInfo& tab = Current();
    const std::u16string searchKey = tab.key;
    const std::u16string search = SearchUrl("2023");
    ASSERT_TRUE(LoadAgain(tab, search));
    ASSERT_TRUE(WaitSettled(tab, kFirstPage));

    // Takes the centre of the badge's box in page coordinates and maps it through the host window
    // to screen coordinates, which is what xdotool moves the pointer to.
    auto badgeAt = [&tab](int64_t item) {
        const QVariantList middle =
            RunPageScript(tab,
                          QStringLiteral("(function () { var b = document.querySelector("
                                         "'.pellora-list-badge[data-item=\"%1\"]');"
                                         " var r = b.getBoundingClientRect();"
                                         " return [r.left + r.width / 2, r.top + r.height / 2];"
                                         " })()")
                              .arg(item))
                .toList();
        QWidget* view = tab.webkit->GetBrowser()->GetHostWindow();
        return view->mapToGlobal(QPoint(middle.value(0).toInt(), middle.value(1).toInt()));
    };
    // xdotool button "1" is the left button and "3" the right. A click counts only when the
    // process has finished and exited with 0.
    auto click = [](const QPoint& at, const char* button) {
        QProcess process;
        process.start(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(at.x()),
                                                  QString::number(at.y()), "click", button});
        return WaitUntil([&process] { return process.state() == QProcess::NotRunning; }) &&
               process.exitCode() == 0;
    };
    const std::u16string link =
        u"http://" + StandIn().HostText() + u"/coupon?item=530000000001&kind=plain&pid=" + kSlot;

    ASSERT_TRUE(click(badgeAt(530000000001), "1"));
    // A left click on the badge opens its coupon link in a second tab. The search tab stays on its
    // own address.
    ASSERT_TRUE(WaitUntil([this] { return Client().TabCount() == 2; }, 5000));
    EXPECT_EQ(Client().CurrentTab()->url, link);
    EXPECT_EQ(Tab(searchKey)->url, search) << "the card's own link was not followed";

    Client().SelectTab(searchKey);
    ASSERT_TRUE(WaitSettled(*Tab(searchKey), kFirstPage));
    SetClipboardText(u"之前");
    ASSERT_TRUE(click(badgeAt(530000000002), "3"));
    ASSERT_TRUE(WaitUntil([] { return GetClipboardText() != u"之前"; }, 5000));
    // The copied text gives the item name, original price, coupon, price after the coupon (83.26 -
    // 15 = 68.26), the 3.41 commission from the figures, and then the coupon link.
    EXPECT_EQ(GetClipboardText(),
              u"【商品】轻便跑步鞋 样例2\n【原价】¥83.26\n【优惠券】15元\n【券后价】¥68.26\n"
              u"【佣金】¥3.41\n【领券下单】http://" +
                  StandIn().HostText() + u"/coupon?item=530000000002&kind=plain&pid=" + kSlot);
    // The copy also shows the navbar tip label.
    EXPECT_TRUE(Find(u"label_navbar_tip")->IsVisible());
}

}  // namespace
