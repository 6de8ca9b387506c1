// What a list page's script may tell the browser, and what the badges and the promotion text
// make of an answer.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "service/failure_cause.h"
#include "ui/item_hosts.h"
#include "ui/list_answer.h"
#include "ui/list_badge_script.h"
#include "ui/list_page_report.h"

namespace {

// Both readers compare the "t" field of each message against this token.
constexpr char16_t kToken[] = u"5f3a";

// Lets the JSON below be written as UTF-8 raw strings and handed to the readers as UTF-16.
std::u16string Wide(const std::string& utf8) { return MultiByteToWide(CodePage::Utf8, utf8); }

TEST(ListReportTest, ReadsIdsPricesAndTitlesAndNothingElse) {
    // Each card is an array of id, price, visibility flag and title. Going by the expected rows, a
    // card is dropped when its id is not a quoted string of digits, is zero, or is past the int64
    // range, and an entry that is not a non-empty array is dropped too. The remaining cards keep
    // their order.
    const auto cards = ReadListReport(
        Wide(R"({"t":"5f3a","cards":[["530000000001","59.90",1,"纯棉\nT恤"],)"
             R"(["530000000002",null,0,""],["12ab","1",1,"x"],[530000000003,"1",1,"x"],)"
             R"(["530000000004","1e3",0],["530000000005","-3",0],["530000000006","0",0],)"
             R"(["530000000007","1.",0],["530000000008","NaN",0],["530000000009","7",true],)"
             R"(["0","1",0],["9999999999999999999","1",0],["530000000010","199999999",1],)"
             R"("oops",[],["530000000011","12.5",1,{"x":1}]]})"),
        kToken);
    ASSERT_TRUE(cards);
    // The expected reading of each kept card, in report order.
    struct Row {
        int64_t id;
        std::optional<double> price;
        bool visible;
        std::u16string title;
    } expected[] = {
        {530000000001, 59.90, true, u"纯棉 T恤"}, {530000000002, std::nullopt, false, u""},
        {530000000004, std::nullopt, false, u""}, {530000000005, std::nullopt, false, u""},
        {530000000006, std::nullopt, false, u""}, {530000000007, std::nullopt, false, u""},
        {530000000008, std::nullopt, false, u""}, {530000000009, 7.0, false, u""},
        {530000000010, std::nullopt, true, u""},  {530000000011, 12.5, true, u""},
    };
    // The count is checked first so the indexed loop below cannot read past the result.
    ASSERT_EQ(cards->size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Tags any failure in this iteration with the row index.
        SCOPED_TRACE(i);
        EXPECT_EQ((*cards)[i].itemId, expected[i].id);
        EXPECT_EQ((*cards)[i].price, expected[i].price);
        EXPECT_EQ((*cards)[i].visible, expected[i].visible);
        EXPECT_EQ((*cards)[i].title, expected[i].title);
    }
}

TEST(ListReportTest, OnlyAMessageWithTheTokenCounts) {
    // Empty text, a non-object, a missing, wrong, empty or numeric token, cards that are not an
    // array, and truncated JSON.
    const std::u16string hostile[] = {
        u"",
        u"[]",
        u"{\"cards\":[]}",
        u"{\"t\":\"5f3b\",\"cards\":[]}",
        u"{\"t\":\"\",\"cards\":[]}",
        u"{\"t\":5,\"cards\":[]}",
        u"{\"t\":\"5f3a\",\"cards\":{}}",
        u"{\"t\":\"5f3a\",\"cards\":[]",
    };
    for (const std::u16string& text : hostile) {
        // On failure, only the first 40 units of the message are printed.
        EXPECT_FALSE(ReadListReport(text, kToken))
            << WideToMultiByte(CodePage::Utf8, text.substr(0, 40));
        // A badge request is held to the same envelope rules as a card report.
        EXPECT_FALSE(ReadBadgeRequest(text, kToken));
    }
    // An empty expected token accepts nothing, even a message whose own token is also empty.
    EXPECT_FALSE(ReadListReport(u"{\"t\":\"\",\"cards\":[]}", u""));
    // Nesting as deep as a message may be long reads as no cards.
    const auto deep = ReadListReport(Wide("{\"t\":\"5f3a\",\"cards\":" + std::string(100000, '[') +
                                          std::string(100000, ']') + "}"),
                                     kToken);
    // A nesting of 100000 brackets does not make the reader fail: the message is still accepted
    // and yields no cards.
    ASSERT_TRUE(deep);
    EXPECT_TRUE(deep->empty());
    // The minimal well-formed report is accepted, so each refusal above comes from its flaw and
    // not from the empty card list.
    EXPECT_TRUE(ReadListReport(u"{\"t\":\"5f3a\",\"cards\":[]}", kToken));
}

TEST(ListReportTest, ALongTitleIsCutWithoutSplittingACharacter) {
    // The title is kMaxCardTitle - 1 ASCII units followed by an emoji, which is a surrogate pair
    // in UTF-16. Only the x's remain: the emoji is dropped whole along with the tail, so no half
    // of the pair is kept.
    std::string title(kMaxCardTitle - 1, 'x');
    title += "😀tail";
    const auto cards =
        ReadListReport(Wide(R"({"t":"5f3a","cards":[["1","2",1,")" + title + "\"]]}"), kToken);
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 1u);
    EXPECT_EQ((*cards)[0].title, std::u16string(kMaxCardTitle - 1, u'x'));
}

TEST(ListReportTest, BadgeRequestsNameAnActionAndAnItem) {
    // Only "open" and "copy" are actions. The id must be a quoted string. An unknown action, a
    // numeric id, a missing id or a foreign token refuses the request.
    const struct {
        const char* text;
        std::optional<BadgeAction> action;
        int64_t id;
    } rows[] = {
        {R"({"t":"5f3a","act":"open","id":"530000000001"})", BadgeAction::Open, 530000000001},
        {R"({"t":"5f3a","act":"copy","id":"530000000002"})", BadgeAction::Copy, 530000000002},
        {R"({"t":"5f3a","act":"delete","id":"530000000002"})", std::nullopt, 0},
        {R"({"t":"5f3a","act":"open","id":530000000002})", std::nullopt, 0},
        {R"({"t":"5f3a","act":"open"})", std::nullopt, 0},
        {R"({"t":"other","act":"open","id":"1"})", std::nullopt, 0},
    };
    for (const auto& row : rows) {
        const std::optional<BadgeRequest> request = ReadBadgeRequest(Wide(row.text), kToken);
        // Presence is compared first, so row.action is dereferenced below only for accepted rows.
        ASSERT_EQ(request.has_value(), row.action.has_value()) << row.text;
        if (!request) continue;
        EXPECT_EQ(request->action, *row.action);
        EXPECT_EQ(request->itemId, row.id);
    }
}

// A successful answer (status 0) for the item and slot used throughout. The rate is narrowed to
// float, which is why the commissions below are worked in single precision.
CachedConversion Converted(int32_t coupon, double rate, std::u16string link) {
    PrivilegeResult privilege;
    privilege.click_url = std::move(link);
    privilege.coupon_fee = coupon;
    return ConversionAnswer(530000000001, u"mm_1_2_3", {0, u"转链成功", {}}, privilege,
                            static_cast<float>(rate), 1000);
}

// A refusal built from the service's text, with an empty privilege and a rate of 0.
CachedConversion Refused(const std::u16string& serviceText) {
    return ConversionAnswer(530000000001, u"mm_1_2_3", RefusalStatus(serviceText), {}, 0, 1000);
}

// Same item id as the answers, in view, with a title that ListItemRecord is expected to copy.
ListCard Card(std::optional<double> price) { return {530000000001, price, true, u"纯棉短袖T恤男"}; }

TEST(ListBadgeTest, CouponAndEstimatedCommissionOrWhyNot) {
    const struct {
        const char* name;
        CachedConversion answer;
        std::optional<double> price;
        bool failed;
        std::u16string text;
    } rows[] = {
        // (59.90 - 10) x 20.5 / 100 in single precision: 10.2294998.
        {"coupon", Converted(10, 20.5, u"https://s.click.example.com/1"), 59.90, false,
         u"券10 佣约¥10.23"},
        {"no coupon", Converted(0, 12.5, u"https://s.click.example.com/1"), 88.0, false,
         u"佣约¥11.00"},
        {"no price", Converted(15, 12.5, u"https://s.click.example.com/1"), std::nullopt, false,
         u"券15 佣金未知"},
        {"coupon above the price", Converted(15, 12.5, u"https://s.click.example.com/1"), 9.9,
         false, u"券15 佣金未知"},
        {"no web link", Converted(10, 20.5, u"javascript:alert(1)"), 59.90, true, u"无推广链接"},
        {"not in promotion", Refused(u"商品不存在：item-not-exist"), 59.90, true,
         u"商品未参加推广"},
        {"slot", Refused(u"推广位无效：pid-not-correct"), 59.90, true, u"推广位不可用"},
        {"service's words", Refused(u"本商品暂停推广，原因请咨询客服"), 59.90, true,
         u"本商品暂停推广…"},
        {"no answer",
         ConversionAnswer(1, u"mm_1_2_3", {2, u"转链失败，无法连接API服务器", {}}, {}, 0, 1), 59.90,
         true, u"无法连接服务器"},
    };
    for (const auto& row : rows) {
        // Every badge, failed or not, carries the card's item id and a non-empty tip.
        const ListBadge badge = BadgeOf(row.answer, Card(row.price));
        EXPECT_EQ(badge.itemId, 530000000001) << row.name;
        EXPECT_EQ(badge.failed, row.failed) << row.name;
        EXPECT_EQ(badge.text, row.text) << row.name;
        EXPECT_FALSE(badge.tip.empty()) << row.name;
    }
    // The first row's tip spells out the coupon, the rate to two decimals, the commission and the
    // card price it was estimated from, followed by the click and right-click actions.
    const ListBadge badge = BadgeOf(rows[0].answer, Card(59.90));
    EXPECT_EQ(badge.tip,
              u"优惠券10元，佣金比例20.50%，佣金约¥10.23（按商品卡片上的价格¥59.90估算）\n"
              u"单击：在新标签页打开推广链接；右键：复制推广文案");
    // Row 5 is the not-in-promotion refusal: its tip adds the service's raw error text on a second
    // line.
    EXPECT_EQ(BadgeOf(rows[5].answer, Card(59.90)).tip,
              u"该商品没有参加活动\n转链错误详情：商品不存在：item-not-exist");
}

TEST(ListBadgeTest, OnlyLinksAndItemsOutsideEveryPromotionAreKept) {
    // Only an answer with a link, or an item-not-in-promotion refusal, may be cached. An empty
    // link, a bad slot, lost authorization, too many requests and a parse failure (status 3) may
    // not.
    EXPECT_TRUE(MayCache(Converted(10, 20.5, u"https://s.click.example.com/1")));
    EXPECT_TRUE(MayCache(Refused(u"商品不存在：item-not-exist")));
    EXPECT_FALSE(MayCache(Converted(10, 20.5, u"")));
    EXPECT_FALSE(MayCache(Refused(u"推广位无效：pid-not-correct")));
    EXPECT_FALSE(MayCache(Refused(u"授权已失效：invalid-sessionkey")));
    EXPECT_FALSE(MayCache(ConversionAnswer(1, u"p", TooManyRequestsStatus(), {}, 0, 1)));
    EXPECT_FALSE(MayCache(ConversionAnswer(1, u"p", {3, u"转链失败，解析数据错误", {}}, {}, 0, 1)));
    // A refusal leaves the link, coupon and rate the conversion may have had before.
    PrivilegeResult stale;
    stale.click_url = u"https://old.example.com/";
    stale.coupon_fee = 9;
    const CachedConversion refused =
        ConversionAnswer(1, u"p", RefusalStatus(u"item-not-exist"), stale, 3, 1);
    // A stale link, coupon 9 and rate 3 were passed in, yet the refusal carries none of them.
    EXPECT_EQ(refused.link, u"");
    EXPECT_EQ(refused.coupon, 0);
    EXPECT_EQ(refused.rate, 0);
}

TEST(ListBadgeTest, TheItemForThePromotionTextIsTheCardsWithTheAnswersLink) {
    // The record takes its title and price from the card, and its link, coupon and slot from the
    // answer. The commission is (59.90 - 10) × 20.5 / 100 ≈ 10.2295.
    const HistoryRow item = ListItemRecord(Converted(10, 20.5, u"https://s.click.example.com/1"),
                                           Card(59.90), u"https://s.taobao.com/search?q=t");
    EXPECT_EQ(item.itemId, 530000000001);
    EXPECT_EQ(item.title, u"纯棉短袖T恤男");
    ASSERT_TRUE(item.price);
    // Compared as float because 59.90 has no exact binary value.
    EXPECT_FLOAT_EQ(static_cast<float>(*item.price), 59.90f);
    EXPECT_EQ(item.coupon, 10);
    ASSERT_TRUE(item.commission);
    EXPECT_NEAR(*item.commission, 10.2295, 1e-4);
    EXPECT_EQ(item.link, u"https://s.click.example.com/1");
    EXPECT_EQ(item.pid, u"mm_1_2_3");
    EXPECT_EQ(item.pageUrl, u"https://s.taobao.com/search?q=t");
}

TEST(ListBadgeScriptTest, TextsOfThePageGoInAsDataAndNothingElse) {
    ListBadge badge;
    badge.itemId = 530000000001;
    // The text tries to close a string literal and run code. The tip tries to end a script element
    // and includes U+2028, a line separator.
    badge.text = u"\"); alert(1); (\"";
    badge.tip = u"</script>\n\u2028";
    const std::u16string script = ShowBadgesScript({badge});
    // The raw injection text never appears in the script, so it was escaped rather than copied in.
    EXPECT_EQ(script.find(u"alert(1); (\""), std::u16string::npos);
    EXPECT_EQ(script.find(u"</script>"), std::u16string::npos);
    // The id is written as a quoted string, and the badge's look as "done".
    EXPECT_NE(script.find(u"id: \"530000000001\""), std::u16string::npos);
    EXPECT_NE(script.find(u"look: \"done\""), std::u16string::npos);
    // A quote inside the token is escaped as well, so it cannot end the string it sits in.
    EXPECT_EQ(ListBadgesScript(u"tok\"en").find(u"tok\"en"), std::u16string::npos);
}

TEST(ListHostsTest, SearchAndShopPagesOfTheTaobaoAndTmallHostsButNoItemPage) {
    const struct {
        const char16_t* url;
        bool list;
    } rows[] = {
        {u"https://s.taobao.com/search?q=T恤", true},
        {u"http://s.taobao.com:8090/search?q=x", true},
        {u"https://shop105834.taobao.com/search.htm", true},
        {u"https://sample.tmall.com/category.htm", true},
        {u"https://sample.tmall.hk/", true},
        {u"https://list.tmall.com/search_product.htm?q=x", true},
        {u"https://item.taobao.com/item.htm?id=1", false},
        {u"https://detail.tmall.com/item.htm?id=1", false},
        {u"https://chaoshi.detail.tmall.com/item.htm?id=1", false},
        {u"https://s.taobao.com.example.net/search", false},
        {u"https://nottaobao.com/", false},
        {u"https://www.baidu.com/s?wd=taobao.com", false},
        {u"file:///s.taobao.com/search", false},
        {u"about:blank", false},
    };
    for (const auto& row : rows) {
        // On failure, the URL is printed as UTF-8.
        EXPECT_EQ(IsListPageUrl(row.url), row.list) << WideToMultiByte(CodePage::Utf8, row.url);
    }
}

}  // namespace
