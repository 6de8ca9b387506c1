/*
 * Tests the pure functions that turn lookup results into the script injected into an item page.
 * They cover reading the item id from an address, formatting the commission, choosing button
 * texts, building the HTML button block, escaping for JS strings and HTML attributes, and
 * filtering links. Data goes from ItemPageFacts through CommissionText and CommissionButtonText
 * into BuildButtonBlock, which uses HtmlAttributeEscape, IsWebLink and, when there is no usable
 * link, NoLinkMessage. BuildItemPageScript then passes that block as one escaped string literal.
 * kHostileTexts feeds the escaping tests, which require a round trip through UnescapeJs and no raw
 * character that means something in HTML, addresses, templates or script.
 */
#include "ui/item_page_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>

#include "platform/codepage.h"
#include "tests/ui/js_unescape.h"
#include "ui/script_text.h"

namespace {

// Failures print as readable UTF-8; the button-text test compares in UTF-8 for the same reason.
std::string Utf8(std::u16string_view text) { return WideToMultiByte(CodePage::Utf8, text); }

// From the rows: the parameter name must be exactly id, whether it comes first or after & in the
// query. The value is read as decimal after skipping leading spaces (%20 is not decoded) and stops
// at the first non-digit. No digits gives 0, an empty value or no parameter gives nullopt, and an
// overflow clamps to LLONG_MAX.
TEST(ItemIdOfUrl, ReadsTheIdParameterAsADecimalNumber) {
    struct Row {
        const char16_t* url;
        std::optional<int64_t> id;
    } rows[] = {
        {u"https://item.taobao.com/item.htm?id=520000000001", 520000000001},
        {u"https://detail.tmall.com/item.htm?spm=a1.2&id=7&sku=3", 7},
        {u"https://item.taobao.com/item.htm?xid=5", std::nullopt},  // only the end of a name
        {u"https://item.taobao.com/item.htm?xid=5&id=7", 7},
        {u"https://item.taobao.com/item.htm?id=123abc", 123},
        {u"https://item.taobao.com/item.htm?id=123#detail", 123},
        {u"https://item.taobao.com/item.htm?id=", std::nullopt},
        {u"https://item.taobao.com/item.htm", std::nullopt},
        {u"https://item.taobao.com/item.htm?id=abc", 0},  // no digits
        {u"https://item.taobao.com/item.htm?id=%20%2042", 0},
        {u"https://item.taobao.com/item.htm?id=  42", 42},  // leading blanks
        {u"https://item.taobao.com/item.htm?id=-3", -3},
        {u"https://item.taobao.com/item.htm?id=１２", 0},  // full-width digits are no digits
        {u"https://item.taobao.com/item.htm?id=99999999999999999999", LLONG_MAX},
        {u"id=9&x=1", 9},
    };
    // The address is streamed with each failure so the failing row can be found.
    for (const Row& row : rows) EXPECT_EQ(ItemIdOfUrl(row.url), row.id) << Utf8(row.url);
}

// Every row fits (price − coupon) × rate / 100 with two decimals in float. For example (59.9 − 10)
// × 20.5 / 100 gives 10.23, and (89 − 15) × 12.5 / 100 gives 9.25. For 1 × 4.5 / 100 the float
// 0.045 lies just above half a cent, while the double lies just below it.
TEST(CommissionText, IsComputedInSinglePrecision) {
    struct Row {
        float price;
        int32_t coupon;
        float rate;
        const char16_t* text;
    } rows[] = {
        {59.9f, 10, 20.5f, u"10.23"},  // 10.2294998 in single precision
        {1.0f, 0, 4.5f, u"0.05"},      // double precision would print 0.04
        {0, 0, 0, u"0.00"},            // conversion and lookup both failed
        {0, 10, 20.5f, u"-2.05"},      // lookup failed, coupon known
        {89.0f, 15, 12.5f, u"9.25"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CommissionText(row.price, row.coupon, row.rate), row.text)
            << row.price << " " << row.coupon << " " << row.rate;
    }
}

// Builds facts for a conversion with status code 0, filling the link, coupon, rate and final price
// that the button builders read.
ItemPageFacts Converted(std::u16string link, int32_t coupon, float rate, float price) {
    ItemPageFacts facts;
    facts.conversion = {0, u"转链成功", {}};
    facts.privilege.click_url = std::move(link);
    facts.privilege.coupon_fee = coupon;
    facts.maxCommissionRate = rate;
    facts.finalPrice = price;
    return facts;
}

// A successful conversion shows the commission amount. A price that is missing, 0, NaN, infinite
// or below the coupon (5 < 10) gives the unknown text. A failure is mapped from its status: codes
// 2 and 3 and a recognised code-1 detail each get a fixed text, and an unrecognised detail is
// shown shortened after its prefix.
TEST(CommissionButtonText, SaysTheCommissionOrHonestlyWhyNot) {
    // A valid price is kept so that only the status decides the text.
    auto failed = [](ApiStatus status) {
        ItemPageFacts facts;
        facts.conversion = std::move(status);
        facts.finalPrice = 59.9f;
        return facts;
    };
    // Keeps a successful conversion with a coupon of 10 and changes only the price.
    auto withoutPrice = [](std::optional<float> price) {
        ItemPageFacts facts = Converted(u"https://s.click.taobao.com/t/x", 10, 20.5f, 0);
        facts.finalPrice = price;
        return facts;
    };
    struct Row {
        ItemPageFacts facts;
        const char16_t* text;
    } rows[] = {
        {Converted(u"https://s.click.taobao.com/t/x", 10, 20.5f, 59.9f), u"佣金10.23元"},
        {Converted(u"https://s.click.taobao.com/t/x", 0, 0, 59.9f),
         u"佣金0.00元"},                            // no commission
        {withoutPrice(std::nullopt), u"佣金未知"},  // the item lookup failed
        {withoutPrice(0.0f), u"佣金未知"},
        {withoutPrice(5.0f), u"佣金未知"},  // a coupon worth more than the price
        {withoutPrice(std::numeric_limits<float>::quiet_NaN()), u"佣金未知"},
        {withoutPrice(std::numeric_limits<float>::infinity()), u"佣金未知"},
        {failed({2, u"转链失败，无法连接API服务器", {}}), u"无法连接服务器"},
        {failed({3, u"转链失败，解析数据错误", {}}), u"数据无法识别"},
        {failed({1, u"该商品没有参加活动", u"转链错误详情：item-not-exist"}), u"商品未参加推广"},
        {failed({1, u"", u"转链错误详情：本商品暂停推广，原因请咨询客服"}), u"本商品暂停推广…"},
    };
    for (const Row& row : rows) EXPECT_EQ(Utf8(CommissionButtonText(row.facts)), Utf8(row.text));
}

// The expected block is pinned character for character, spacing in the style text included, so any
// change to the templates shows here. Both anchors link to click_url, the coupon one shows
// coupon_fee 10 and the commission one shows the text for 10.23.
TEST(BuildButtonBlock, FillsTheTemplatesAsWritten) {
    const std::u16string block =
        BuildButtonBlock(Converted(u"https://s.click.taobao.com/t/Ab9", 10, 20.5f, 59.9f),
                         u"https://item.taobao.com/item.htm?id=520000000001",
                         u"mm_240917355_31850462_72095318", u"https://img.example.com");
    EXPECT_EQ(
        block,
        u"<a href='https://s.click.taobao.com/t/Ab9' style='background-image: "
        u"url(https://img.example.com/inner/coupon.png); width: 135px;height: 60px;  color: #fff; "
        u"display: inline-block;vertical-align: top;box-sizing:border-box;padding-left: 50px; "
        u"padding-top: 7px; margin: 10px 15px 10px 0;text-decoration: none;'><span style=' "
        u"font-size: 30px;'>10</span></a>"
        u"<a href='https://s.click.taobao.com/t/Ab9' style='background-image: "
        u"url(https://img.example.com/inner/commission1.png); width: 174px;height: 60px;  color: "
        u"#000; display:  inline-block;vertical-align: top;box-sizing:border-box;padding-left: "
        u"45px; padding-top: 7px; margin: 10px 15px 10px 0;text-decoration: none;'><span "
        u"style='font-size: 16px;'>佣金10.23元</span></a>");
}

// The rows show a coupon button only when the coupon is above 0, so 1 gives one and 0 or −5 give
// none. commission2 is chosen when the slot occurs anywhere in the address, whether in the query
// or after #.
TEST(BuildButtonBlock, ChoosesButtonsFromCouponAndAddress) {
    const std::u16string pid = u"mm_1_2_3";
    struct Row {
        int32_t coupon;
        const char16_t* url;
        bool couponButton;
        const char16_t* commissionImage;
    } rows[] = {
        {10, u"https://item.taobao.com/item.htm?id=1", true, u"/inner/commission1.png"},
        {1, u"https://item.taobao.com/item.htm?id=1", true, u"/inner/commission1.png"},
        {0, u"https://item.taobao.com/item.htm?id=1", false, u"/inner/commission1.png"},
        {-5, u"https://item.taobao.com/item.htm?id=1", false, u"/inner/commission1.png"},
        {0, u"https://item.taobao.com/item.htm?id=1&pid=mm_1_2_3", false,
         u"/inner/commission2.png"},
        {10, u"https://detail.tmall.com/item.htm?id=1#mm_1_2_3", true, u"/inner/commission2.png"},
    };
    for (const Row& row : rows) {
        const std::u16string block =
            BuildButtonBlock(Converted(u"https://s.click.taobao.com/t/x", row.coupon, 20, 50),
                             row.url, pid, u"https://img.example.com");
        // Labels every failure inside the loop with its row's address and coupon.
        SCOPED_TRACE(Utf8(row.url) + " coupon " + std::to_string(row.coupon));
        EXPECT_EQ(block.find(u"/inner/coupon.png") != std::u16string::npos, row.couponButton);
        EXPECT_NE(block.find(row.commissionImage), std::u16string::npos);
    }
    // Before the session thread has set a slot, no address counts as carrying it.
    EXPECT_NE(
        BuildButtonBlock(Converted(u"https://s.click.taobao.com/t/x", 0, 20, 50),
                         u"https://item.taobao.com/item.htm?id=1", u"", u"https://img.example.com")
            .find(u"/inner/commission1.png"),
        std::u16string::npos);
}

// Each text holds something that would end or change meaning somewhere: quotes, line ends
// including U+2028/U+2029, a closing script tag, backslashes, entities, percent-escapes, template
// placeholders, JS template syntax, a non-BMP character and a lone surrogate.
const char16_t* const kHostileTexts[] = {
    u"",
    u"it's \"quoted\"",
    u"line\nbreak\r\u2028\u2029",
    u"</script><script>window.pwned=1</script>",
    u"\\\"-alert(1)-\"\\",
    u"&quot;);window.pwned=1;(&quot;",
    u"%22);window.pwned=1;//",
    u"{click_url}{commission}{coupon_fee}{div_content}",
    u"`${1}`<img src=x onerror=pwned=1>",
    u"中文 emoji \U0001F600 and a lone \xD800 half",
};

// The escaped text must decode back to the input, and none of the listed units may appear raw.
// That lets it sit inside a double-quoted JS string in a script element or in an HTML attribute.
TEST(ScriptText, JsStringEscapeLeavesNothingThatMeansSomethingElsewhere) {
    for (const char16_t* text : kHostileTexts) {
        const std::u16string escaped = JsStringEscape(text);
        SCOPED_TRACE(Utf8(escaped));
        EXPECT_EQ(UnescapeJs(escaped), text);
        for (char16_t unit : escaped) {
            // No string end, line end, markup, reference, percent-escape or placeholder.
            EXPECT_EQ(std::u16string_view(u"\"'\n\r<>&%{}`$#;").find(unit),
                      std::u16string_view::npos);
            // U+2028 and U+2029 end lines in older JavaScript. Every surrogate is excluded, paired
            // ones too, so non-BMP characters must also come out as escapes.
            EXPECT_TRUE(unit != 0x2028 && unit != 0x2029 && (unit < 0xD800 || unit > 0xDFFF));
        }
    }
}

TEST(ScriptText, HtmlAttributeEscapeAndWebLinks) {
    // CR becomes a numeric reference while LF stays raw. & is escaped so that a query's separators
    // read back unchanged once the browser decodes the attribute.
    EXPECT_EQ(HtmlAttributeEscape(u"a&b<c>d\"e'f\r\n"), u"a&amp;b&lt;c&gt;d&quot;e&#39;f&#13;\n");
    EXPECT_EQ(HtmlAttributeEscape(u"https://x/?a=1&b=2"), u"https://x/?a=1&amp;b=2");

    struct Row {
        const char16_t* url;
        bool web;
    } rows[] = {
        {u"http://s.click.taobao.com/t/1", true},
        {u"https://uland.taobao.com/coupon", true},
        {u"HTTPS://uland.taobao.com/", true},
        {u"javascript:alert(1)", false},
        {u"JavaScript:alert(1)", false},
        {u" javascript:alert(1)", false},
        {u" https://x/", false},
        {u"data:text/html,<b>", false},
        {u"//evil.example.com/", false},
        {u"http:/x", false},
        {u"", false},
        {u"vbscript:x", false},
    };
    for (const Row& row : rows) EXPECT_EQ(IsWebLink(row.url), row.web) << Utf8(row.url);
}

// Without a usable link the anchor's href is a javascript: alert of NoLinkMessage. The message and
// detail are joined with a newline, or the message stands alone. An empty message shows the detail
// after its prefix, and a bare prefix, a success or a non-web link fall back to the generic text.
TEST(BuildButtonBlock, WithoutALinkAClickShowsWhyInAnAlert) {
    struct Row {
        ApiStatus status;
        const char16_t* link;
        const char16_t* shown;
    } rows[] = {
        {{1, u"该商品没有参加活动", u"转链错误详情：item-not-exist"},
         u"",
         u"该商品没有参加活动\n转链错误详情：item-not-exist"},
        {{2, u"转链失败，无法连接API服务器", {}}, u"", u"转链失败，无法连接API服务器"},
        // The service's own words, whole, when it says nothing the client knows.
        {{1, u"", u"转链错误详情：本商品暂停推广，原因请咨询客服"},
         u"",
         u"本商品暂停推广，原因请咨询客服"},
        {{1, u"", u"转链错误详情："}, u"", u"转链失败，没有可用的推广链接"},
        // A link the page may not be sent to counts as none, and a success is no reason.
        {{0, u"转链成功", {}}, u"javascript:window.pwned=1", u"转链失败，没有可用的推广链接"},
        {{0, u"转链成功", {}}, u"", u"转链失败，没有可用的推广链接"},
        {{3, u"it's \"bad\"\n</script>%22", {}}, u"", u"it's \"bad\"\n</script>%22"},
    };
    for (const Row& row : rows) {
        ItemPageFacts facts;
        facts.conversion = row.status;
        facts.privilege.click_url = row.link;
        // NoLinkMessage reads only the status; the link filtering is checked through the block
        // below.
        EXPECT_EQ(Utf8(NoLinkMessage(row.status)), Utf8(row.shown));
        const std::u16string block = BuildButtonBlock(
            facts, u"https://item.taobao.com/item.htm?id=1", u"mm_1_2_3", u"https://img.x");
        SCOPED_TRACE(Utf8(block));
        // An HTML attribute value holding a javascript: address whose string is the escaped
        // message.
        const std::u16string target =
            u"javascript:alert(&quot;" + JsStringEscape(row.shown) + u"&quot;);";
        // The message is JS-escaped and then wrapped in &quot;, because the href is a
        // single-quoted HTML attribute that the browser decodes before running the script.
        EXPECT_NE(block.find(u"<a href='" + target + u"'"), std::u16string::npos);
        EXPECT_EQ(block.find(u"pwned"), std::u16string::npos);
    }
}

// A hostile suffix leaves the link a web link, so both anchors carry its attribute-escaped form.
// Braces in it must not be filled as placeholders, and a refused status whose detail is the
// hostile text must not yield script or img markup.
TEST(BuildButtonBlock, AHostileTextStaysTextWhereItLands) {
    for (const char16_t* text : kHostileTexts) {
        const std::u16string link = u"https://s.click.taobao.com/t/" + std::u16string(text);
        const std::u16string block = BuildButtonBlock(Converted(link, 10, 20.5f, 59.9f),
                                                      u"https://item.taobao.com/item.htm?id=1",
                                                      u"mm_1_2_3", u"https://img.x");
        SCOPED_TRACE(Utf8(block));
        const std::u16string href = u"<a href='" + HtmlAttributeEscape(link) + u"' style=";
        // Both buttons, and the amounts are filled in only where they belong.
        const std::size_t first = block.find(href);
        ASSERT_NE(first, std::u16string::npos);
        EXPECT_NE(block.find(href, first + 1), std::u16string::npos);
        EXPECT_NE(block.find(u">10</span>"), std::u16string::npos);
        EXPECT_NE(block.find(u"佣金10.23元"), std::u16string::npos);

        // The service's own words on the button.
        ItemPageFacts refused;
        // Code 1 with an empty message, so the button shows the service's own detail.
        refused.conversion = {1, u"", u"转链错误详情：" + std::u16string(text)};
        const std::u16string refusedBlock = BuildButtonBlock(
            refused, u"https://item.taobao.com/item.htm?id=1", u"mm_1_2_3", u"https://img.x");
        EXPECT_EQ(refusedBlock.find(u"<script"), std::u16string::npos);
        EXPECT_EQ(refusedBlock.find(u"<img"), std::u16string::npos);
    }
}

// The script must end by calling one function expression with {block: "…", waitMs: N}, where N
// comes from the placement (2500 here).
TEST(BuildItemPageScript, PassesTheBlockAsOneStringToThePlacementScript) {
    for (const char16_t* text : kHostileTexts) {
        const ItemPageFacts facts =
            Converted(u"https://s.click.taobao.com/t/" + std::u16string(text), 10, 20.5f, 59.9f);
        const std::u16string script = BuildItemPageScript(
            facts, u"https://item.taobao.com/item.htm?id=1", u"mm_1_2_3", {u"https://img.x", 2500});
        SCOPED_TRACE(Utf8(script));
        const std::u16string start = u"({block: \"";
        const std::u16string end = u"\", waitMs: 2500});";
        // rfind picks the last occurrence of the literal's opening, which must be the one the
        // script ends with.
        const std::size_t open = script.rfind(start);
        ASSERT_NE(open, std::u16string::npos);
        ASSERT_GE(script.size(), end.size());
        ASSERT_EQ(script.substr(script.size() - end.size()), end);
        // The placement script is one function expression; the block one string literal in it.
        EXPECT_EQ(script.rfind(u"(function (data) {", open), script.find(u"(function (data) {"));
        const std::u16string literal =
            script.substr(open + start.size(), script.size() - end.size() - open - start.size());
        // The earliest quote, backslash, line end or < in the literal must be a backslash, or none
        // may occur.
        EXPECT_EQ(literal.find_first_of(u"\"\\\n\r<"), literal.find(u'\\'));
        EXPECT_EQ(UnescapeJs(literal),
                  BuildButtonBlock(facts, u"https://item.taobao.com/item.htm?id=1", u"mm_1_2_3",
                                   u"https://img.x"));
    }
}

}  // namespace
