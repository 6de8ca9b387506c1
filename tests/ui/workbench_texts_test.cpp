// The pure parts of the workbench: promotion texts, what a lookup leaves in the history, and
// what the history window shows and asks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "platform/codepage.h"
#include "service/failure_cause.h"
#include "ui/history_texts.h"
#include "ui/item_lookup.h"
#include "ui/promotion_text.h"

namespace {

// Turns UTF-16 text into UTF-8 so failure messages can print it.
std::string Utf8(std::u16string_view text) { return WideToMultiByte(CodePage::Utf8, text); }

// A fully converted row that the texts start from; each case changes only the fields it needs.
HistoryRow Converted() {
    HistoryRow row;
    row.timeMs = 1749708202000;  // 2025-06-12 14:03:22 in Beijing
    row.itemId = 520000000001;
    row.title = u"纯棉短袖T恤男夏季宽松上衣";
    row.price = 59.9f;
    row.coupon = 10;
    row.commissionRate = 20.5f;
    // Rounded to two places this shows as 10.23.
    row.commission = 10.2294998f;
    row.link = u"https://s.click.taobao.com/t?e=m%3D2";
    row.pid = u"mm_1_2_3";
    row.pageUrl = u"https://item.taobao.com/item.htm?id=520000000001";
    return row;
}

// An empty setting gives the default template; backslash and n becomes a line break and a doubled
// backslash becomes one; a trailing backslash and any other escape stay as written.
TEST(PromotionTemplate, ConfigTextBecomesLines) {
    const struct {
        const char16_t* configured;
        const char16_t* tmpl;
    } rows[] = {
        {u"", kDefaultPromotionTemplate},
        {u"{title}\\n{link}", u"{title}\n{link}"},
        {u"a\\\\nb", u"a\\nb"},  // an escaped backslash
        {u"end\\", u"end\\"},
        {u"C:\\temp", u"C:\\temp"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PromotionTemplate(row.configured), row.tmpl) << Utf8(row.configured);
}

// Each case changes the baseline row, then fills the template; a line whose placeholder has no
// value is dropped.
TEST(PromotionText, FillsPlaceholdersAndLeavesOutLinesWithoutAValue) {
    const struct {
        const char* name;
        std::u16string tmpl;
        void (*change)(HistoryRow&);
        std::u16string text;
    } rows[] = {
        {"default", kDefaultPromotionTemplate, [](HistoryRow&) {},
         u"【商品】纯棉短袖T恤男夏季宽松上衣\n【原价】¥59.90\n【优惠券】10元\n【券后价】¥49.90\n"
         u"【佣金】¥10.23\n【领券下单】https://s.click.taobao.com/t?e=m%3D2"},
        {"no coupon", kDefaultPromotionTemplate, [](HistoryRow& r) { r.coupon = 0; },
         u"【商品】纯棉短袖T恤男夏季宽松上衣\n【原价】¥59.90\n【佣金】¥10.23\n"
         u"【领券下单】https://s.click.taobao.com/t?e=m%3D2"},
        {"price unknown", kDefaultPromotionTemplate,
         [](HistoryRow& r) {
             r.price.reset();
             r.commission.reset();
         },
         u"【商品】纯棉短袖T恤男夏季宽松上衣\n【优惠券】10元\n"
         u"【领券下单】https://s.click.taobao.com/t?e=m%3D2"},
        {"every placeholder", u"{item_id}|{rate}%|{coupon_price}|{price}|{commission}",
         [](HistoryRow&) {}, u"520000000001|20.5%|49.90|59.90|10.23"},
        {"whole rates", u"{rate}", [](HistoryRow& r) { r.commissionRate = 30; }, u"30"},
        {"no rate", u"a\n{rate}\nb", [](HistoryRow& r) { r.commissionRate = 0; }, u"a\nb"},
        {"unknown names and braces stay", u"{titel} {title} {} {",
         [](HistoryRow& r) { r.title = u"T"; }, u"{titel} T {} {"},
        {"a coupon above the price gives no price after it", u"x\n{coupon_price}",
         [](HistoryRow& r) { r.coupon = 100; }, u"x"},
        {"blank lines of the template stay", u"{title}\n\n{link}",
         [](HistoryRow& r) { r.title = u"T"; }, u"T\n\nhttps://s.click.taobao.com/t?e=m%3D2"},
        {"values are not searched for placeholders", u"{title}",
         [](HistoryRow& r) { r.title = u"{link}"; }, u"{link}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HistoryRow item = Converted();
        row.change(item);
        // On failure the text actually produced is printed as UTF-8.
        EXPECT_EQ(PromotionText(row.tmpl, item), row.text) << Utf8(PromotionText(row.tmpl, item));
    }
}

TEST(LookupRecord, KeepsWhatTheButtonsShowedAndWhyThereWasNoLink) {
    const ItemLookup lookup{
        3, 41, 520000000001, u"https://item.taobao.com/item.htm?id=520000000001", u"mm_1_2_3", {}};
    ItemInfo info;
    info.title = u"纯棉短袖T恤男";
    info.pict_url = u"https://img.example.com/1.jpg";

    ItemPageFacts converted;
    converted.privilege.click_url = u"https://s.click.taobao.com/t?e=1";
    converted.privilege.coupon_fee = 10;
    converted.maxCommissionRate = 20.5f;
    converted.finalPrice = 59.9f;
    // A successful lookup copies its facts into the row and leaves the outcome empty.
    HistoryRow row = LookupRecord(lookup, converted, info, 1000);
    EXPECT_EQ(row.timeMs, 1000);
    EXPECT_EQ(row.itemId, 520000000001);
    EXPECT_EQ(row.title, u"纯棉短袖T恤男");
    EXPECT_EQ(row.pictureUrl, u"https://img.example.com/1.jpg");
    EXPECT_FLOAT_EQ(static_cast<float>(*row.price), 59.9f);
    EXPECT_EQ(row.coupon, 10);
    EXPECT_FLOAT_EQ(static_cast<float>(row.commissionRate), 20.5f);
    // The commission is worked out from price and rate: 59.9 × 20.5% = 12.2795, printed as
    // 12.28... so the expected 10.23 shows it is not simply that product.
    EXPECT_EQ(Utf8(PromotionText(u"{commission}", row)), "10.23");
    EXPECT_EQ(row.link, u"https://s.click.taobao.com/t?e=1");
    EXPECT_EQ(row.pid, u"mm_1_2_3");
    EXPECT_EQ(row.pageUrl, lookup.pageUrl);
    EXPECT_EQ(row.outcome, u"");

    const struct {
        const char* name;
        void (*change)(ItemPageFacts&);
        const char16_t* outcome;
    } failures[] = {
        {"refused",
         [](ItemPageFacts& f) {
             f.privilege = {};
             // A refusal gives an outcome with a second line that carries the refusal's detail.
             f.conversion = RefusalStatus(u"item-not-exist");
         },
         u"该商品没有参加活动\n转链错误详情：item-not-exist"},
        {"no usable link", [](ItemPageFacts& f) { f.privilege.click_url = u"javascript:alert(1)"; },
         u"转链失败，没有可用的推广链接"},
        {"no answer",
         [](ItemPageFacts& f) {
             f.privilege = {};
             f.conversion = {2, u"转链失败，无法连接API服务器", u""};
         },
         u"转链失败，无法连接API服务器"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        ItemPageFacts facts = converted;
        failure.change(facts);
        row = LookupRecord(lookup, facts, info, 1000);
        // Every failure clears the link and the coupon, and CanPromote then refuses the row.
        EXPECT_EQ(row.link, u"");
        EXPECT_EQ(row.coupon, 0);
        EXPECT_EQ(row.outcome, failure.outcome);
        EXPECT_FALSE(CanPromote(row));
    }
    // Without a price the commission is unknown, never 0 or negative.
    ItemPageFacts priceless = converted;
    priceless.finalPrice.reset();
    row = LookupRecord(lookup, priceless, info, 1000);
    EXPECT_FALSE(row.price.has_value());
    // With no price, both price and commission stay empty instead of becoming 0.
    EXPECT_FALSE(row.commission.has_value());
}

class HistoryTexts : public testing::Test {
protected:
    // The time zone is fixed once for the suite, so the expected local midnights do not depend on
    // the machine.
    static void SetUpTestSuite() {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
};

TEST_F(HistoryTexts, SearchWordsSplitAtBlanks) {
    // Words are split at ASCII spaces, ideographic spaces (U+3000) and tabs; blanks at either end
    // give no empty words.
    EXPECT_EQ(SearchWords(u"  纯棉　短袖\tT恤  "),
              (std::vector<std::u16string>{u"纯棉", u"短袖", u"T恤"}));
    EXPECT_TRUE(SearchWords(u" \u3000 ").empty());
    EXPECT_EQ(SearchWords(u"520000000001"), std::vector<std::u16string>{u"520000000001"});
    // A pasted item page stands for its id; other addresses are words like any other.
    EXPECT_EQ(SearchWords(u"https://detail.tmall.com/item.htm?spm=a1&id=520000000004&sku=2"),
              std::vector<std::u16string>{u"520000000004"});
    EXPECT_EQ(SearchWords(u"https://example.com/item.htm?id=7"),
              std::vector<std::u16string>{u"https://example.com/item.htm?id=7"});
}

TEST_F(HistoryTexts, RangesStartAtLocalMidnight) {
    const int64_t now = 1749708202000;  // 2025-06-12 14:03:22 in Beijing
    // 14:03:22 is 50,602 seconds after midnight, so today starts at 1749708202000 − 50602000;
    // seven days start six days of 86,400,000 ms before that.
    EXPECT_EQ(RangeStart(HistoryRange::All, now), 0);
    EXPECT_EQ(RangeStart(HistoryRange::Today, now), 1749657600000);          // 06-12 00:00
    EXPECT_EQ(RangeStart(HistoryRange::LastSevenDays, now), 1749139200000);  // 06-06 00:00
    // Just after midnight, today is still the new day.
    EXPECT_EQ(RangeStart(HistoryRange::Today, 1749657600000), 1749657600000);
}

// Missing values show as a dash, the title is escaped for markup, the outcome shows only its first
// line, and a row without a link offers only open and delete.
TEST_F(HistoryTexts, RowsShowTheirFactsAndOnlyTheActionsTheyHave) {
    EXPECT_EQ(HistoryRowTexts(Converted()),
              (std::vector<std::u16string>{
                  u"2025-06-12 14:03", u"520000000001", u"纯棉短袖T恤男夏季宽松上衣", u"¥59.90",
                  u"10元", u"¥10.23", u"成功",
                  u"<a open>打开</a>  <a copylink>复制链接</a>  <a copytext>复制文案</a>  "
                  u"<a delete>删除</a>"}));
    HistoryRow failed = Converted();
    failed.title = u"<b>新款</b> & 包邮";
    failed.price.reset();
    failed.commission.reset();
    failed.coupon = 0;
    failed.link.clear();
    failed.outcome = u"转链失败，授权无效，请管理员重新授权\n转链错误详情：invalid-sessionkey";
    EXPECT_EQ(HistoryRowTexts(failed),
              (std::vector<std::u16string>{u"2025-06-12 14:03", u"520000000001",
                                           u"&lt;b&gt;新款&lt;/b&gt; &amp; 包邮", u"—", u"—", u"—",
                                           u"转链失败，授权无效，请管理员重新授权",
                                           u"<a open>打开</a>  <a delete>删除</a>"}));
    failed.title.clear();
    // An empty title is shown with a placeholder text.
    EXPECT_EQ(HistoryRowTexts(failed)[2], u"（无标题）");
}

// The first argument is the zero-based page, the second the number of rows, the third the rows per
// page; 101 rows of 50 make 3 pages.
TEST_F(HistoryTexts, PagesCountFromOne) {
    EXPECT_EQ(HistoryPageText(0, 0, 50), u"没有记录");
    EXPECT_EQ(HistoryPageText(0, 1, 50), u"第 1/1 页，共 1 条");
    EXPECT_EQ(HistoryPageText(1, 100, 50), u"第 2/2 页，共 100 条");
    EXPECT_EQ(HistoryPageText(1999, 100000, 50), u"第 2000/2000 页，共 100000 条");
    EXPECT_EQ(HistoryPageText(2, 101, 50), u"第 3/3 页，共 101 条");
}

TEST_F(HistoryTexts, AnItemOpensAtItsPageOrItsTaobaoAddress) {
    HistoryRow row = Converted();
    EXPECT_EQ(ItemPageOf(row), row.pageUrl);
    row.pageUrl.clear();
    // With no stored page address, the address is built from the item id.
    EXPECT_EQ(ItemPageOf(row), u"https://item.taobao.com/item.htm?id=520000000001");
}

}  // namespace
