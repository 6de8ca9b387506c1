#include "ui/item_page_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/codepage.h"
#include "tests/ui/js_unescape.h"
#include "ui/script_text.h"

namespace {

std::string Utf8(std::u16string_view text) { return WideToMultiByte(CodePage::Utf8, text); }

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
    for (const Row& row : rows) EXPECT_EQ(ItemIdOfUrl(row.url), row.id) << Utf8(row.url);
}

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

ItemPageFacts Converted(std::u16string link, int32_t coupon, float rate, float price) {
    ItemPageFacts facts;
    facts.conversion = {0, u"转链成功", {}};
    facts.privilege.click_url = std::move(link);
    facts.privilege.coupon_fee = coupon;
    facts.maxCommissionRate = rate;
    facts.finalPrice = price;
    return facts;
}

TEST(BuildItemPageScript, FillsTheTemplatesAsWritten) {
    const std::u16string script =
        BuildItemPageScript(Converted(u"https://s.click.taobao.com/t/Ab9", 10, 20.5f, 59.9f),
                            u"https://item.taobao.com/item.htm?id=520000000001",
                            u"mm_240917355_31850462_72095318", u"https://img.example.com");
    EXPECT_EQ(
        script,
        u"var ele_div=document.getElementsByClassName('kx-area')[0] || "
        u"document.createElement('div');ele_div.className='kx-area';ele_div.innerHTML=\""
        u"<a href='https://s.click.taobao.com/t/Ab9' style='background-image: "
        u"url(https://img.example.com/inner/coupon.png); width: 135px;height: 60px;  color: #fff; "
        u"display: inline-block;vertical-align: top;box-sizing:border-box;padding-left: 50px; "
        u"padding-top: 7px; margin: 10px 15px 10px 0;text-decoration: none;'><span style=' "
        u"font-size: 30px;'>10</span></a>"
        u"<a href='https://s.click.taobao.com/t/Ab9' style='background-image: "
        u"url(https://img.example.com/inner/commission1.png); width: 174px;height: 60px;  color: "
        u"#000; display:  inline-block;vertical-align: top;box-sizing:border-box;padding-left: "
        u"45px; padding-top: 7px; margin: 10px 15px 10px 0;text-decoration: none;'><span "
        u"style='font-size: 16px;'>佣金10.23元</span></a>"
        u"\";var ele_target = document.querySelectorAll('ul.tb-meta,.tm-fcs-panel,.description,"
        u".detail-ind,.base-area,.item-service')[0];ele_target.after(ele_div);");
}

TEST(BuildItemPageScript, ChoosesButtonsFromCouponAndAddress) {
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
        const std::u16string script =
            BuildItemPageScript(Converted(u"https://s.click.taobao.com/t/x", row.coupon, 20, 50),
                                row.url, pid, u"https://img.example.com");
        SCOPED_TRACE(Utf8(row.url) + " coupon " + std::to_string(row.coupon));
        EXPECT_EQ(script.find(u"/inner/coupon.png") != std::u16string::npos, row.couponButton);
        EXPECT_NE(script.find(row.commissionImage), std::u16string::npos);
    }
    // Before the session thread has set a slot, no address counts as carrying it.
    EXPECT_NE(BuildItemPageScript(Converted(u"https://s.click.taobao.com/t/x", 0, 20, 50),
                                  u"https://item.taobao.com/item.htm?id=1", u"",
                                  u"https://img.example.com")
                  .find(u"/inner/commission1.png"),
              std::u16string::npos);
}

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

TEST(ScriptText, JsStringEscapeLeavesNothingThatMeansSomethingElsewhere) {
    for (const char16_t* text : kHostileTexts) {
        const std::u16string escaped = JsStringEscape(text);
        SCOPED_TRACE(Utf8(escaped));
        EXPECT_EQ(UnescapeJs(escaped), text);
        for (char16_t unit : escaped) {
            // No string end, line end, markup, reference, percent-escape or placeholder.
            EXPECT_EQ(std::u16string_view(u"\"'\n\r<>&%{}`$#;").find(unit),
                      std::u16string_view::npos);
            EXPECT_TRUE(unit != 0x2028 && unit != 0x2029 && (unit < 0xD800 || unit > 0xDFFF));
        }
    }
}

TEST(ScriptText, HtmlAttributeEscapeAndWebLinks) {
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

TEST(BuildItemPageScript, WithoutALinkAClickShowsWhyInAnAlert) {
    struct Row {
        ApiStatus status;
        const char16_t* link;
        const char16_t* shown;
    } rows[] = {
        {{1, u"该商品没有参加活动", u"转链错误详情：item-not-exist"}, u"", u"该商品没有参加活动"},
        {{2, u"转链失败，无法连接API服务器", {}}, u"", u"转链失败，无法连接API服务器"},
        {{1, u"", u"转链错误详情：x"}, u"", u"转链失败，没有可用的推广链接"},
        // A link the page may not be sent to counts as none, and a success is no reason.
        {{0, u"转链成功", {}}, u"javascript:window.pwned=1", u"转链失败，没有可用的推广链接"},
        {{0, u"转链成功", {}}, u"", u"转链失败，没有可用的推广链接"},
        {{3, u"it's \"bad\"\n</script>%22", {}}, u"", u"it's \"bad\"\n</script>%22"},
    };
    for (const Row& row : rows) {
        ItemPageFacts facts;
        facts.conversion = row.status;
        facts.privilege.click_url = row.link;
        EXPECT_EQ(NoLinkMessage(row.status), row.shown);
        const std::u16string script = BuildItemPageScript(
            facts, u"https://item.taobao.com/item.htm?id=1", u"mm_1_2_3", u"https://img.x");
        SCOPED_TRACE(Utf8(script));
        // Inside the script's string the target reads as an HTML attribute value holding a
        // javascript: address whose string is the escaped message.
        const std::u16string target =
            u"javascript:alert(&quot;" + JsStringEscape(row.shown) + u"&quot;);";
        EXPECT_NE(UnescapeJs(script).find(u"<a href='" + target + u"'"), std::u16string::npos);
        EXPECT_EQ(script.find(u"pwned"), std::u16string::npos);
        EXPECT_NE(script.find(u"佣金0.00元"), std::u16string::npos);
    }
}

TEST(BuildItemPageScript, AHostileLinkStaysTextInsideItsAttribute) {
    for (const char16_t* text : kHostileTexts) {
        const std::u16string link = u"https://s.click.taobao.com/t/" + std::u16string(text);
        const std::u16string script = BuildItemPageScript(Converted(link, 10, 20.5f, 59.9f),
                                                          u"https://item.taobao.com/item.htm?id=1",
                                                          u"mm_1_2_3", u"https://img.x");
        SCOPED_TRACE(Utf8(script));
        const std::u16string href = u"<a href='" + HtmlAttributeEscape(link) + u"' style=";
        const std::u16string decoded = UnescapeJs(script);
        // Both buttons, and the amounts are filled in only where they belong.
        const std::size_t first = decoded.find(href);
        ASSERT_NE(first, std::u16string::npos);
        EXPECT_NE(decoded.find(href, first + 1), std::u16string::npos);
        EXPECT_NE(decoded.find(u">10</span>"), std::u16string::npos);
        EXPECT_NE(decoded.find(u"佣金10.23元"), std::u16string::npos);
        // The only double quotes of the script are the two around its string.
        EXPECT_EQ(std::count(script.begin(), script.end(), u'"'), 2);
    }
}

}  // namespace
