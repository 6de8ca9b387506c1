#include "ui/item_lookup.h"

#include <gtest/gtest.h>

#include "service/session_query.h"
#include "tests/service/affiliate_fixture.h"
#include "tests/ui/js_unescape.h"
#include "ui/script_text.h"

namespace {

uint32_t g_tick = 70000;
uint32_t NextTick() { return ++g_tick; }

constexpr char16_t kImageBase[] = u"https://img.example.com";

class ItemLookupJob : public AgainstStandIn {
protected:
    void SetUp() override {
        AgainstStandIn::SetUp();
        RefreshSession(NextTick);
        TheStandIn().Reset();
    }

    static ItemPageAnswer LookUp(int64_t itemId) {
        const std::u16string url =
            u"https://item.taobao.com/item.htm?id=" + FromNativePath(std::to_string(itemId));
        return LookUpItem({3, 41, itemId, url, kTestPid, {kImageBase}});
    }
    // The stand-in's link for the item, as the page's attribute holds it.
    static std::u16string Href(int64_t itemId, const char* kind) {
        return u"<a href='" +
               HtmlAttributeEscape(u"http://" + Host() + u"/coupon?item=" +
                                   FromNativePath(std::to_string(itemId)) + u"&kind=" +
                                   FromNativePath(kind) + u"&pid=" + kTestPid) +
               u"'";
    }
    static std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const ReceivedRequest& request : TheStandIn().Requests())
            paths.push_back(request.path);
        return paths;
    }
};

TEST_F(ItemLookupJob, ConvertsThenReadsThePriceAndBuildsTheButtons) {
    struct Row {
        int64_t id;
        const char* kind;
        const char16_t* coupon;  // null: no coupon button
        const char16_t* commission;
    } rows[] = {
        {520000000001, "plain", u">10</span>", u"佣金10.23元"},  // 59.90, 10 off, 20.5 %
        {520000000002, "plain", u">15</span>", u"佣金9.25元"},   // 89.00, 15 off, 12.5 %
        {520000000003, "plain", nullptr, u"佣金0.50元"},         // 9.90, no coupon, 5 %
        {520000000004, "mm", u">30</span>", u"佣金29.40元"},     // 128.00, the mm coupon 30
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        TheStandIn().Reset();
        const ItemPageAnswer answer = LookUp(row.id);
        EXPECT_EQ(answer.browserId, 3);
        EXPECT_EQ(answer.serial, 41u);
        const std::u16string page = UnescapeJs(answer.script);
        EXPECT_NE(page.find(Href(row.id, row.kind) + u" style='background-image: url(" +
                            kImageBase + u"/inner/commission1.png)"),
                  std::u16string::npos);
        EXPECT_NE(page.find(row.commission), std::u16string::npos);
        EXPECT_EQ(page.find(u"/inner/coupon.png") != std::u16string::npos, row.coupon != nullptr);
        if (row.coupon) {
            EXPECT_NE(page.find(row.coupon), std::u16string::npos);
        }
        EXPECT_EQ(Paths(), (std::vector<std::string>{"/v1/get-privilege", "/v1/get-item-info"}));
    }
}

TEST_F(ItemLookupJob, AFailedConversionStillGivesTheCommissionButtonWithItsReason) {
    const std::u16string page = UnescapeJs(LookUp(520000000009).script);
    EXPECT_EQ(page.find(u"/inner/coupon.png"), std::u16string::npos);
    EXPECT_NE(page.find(u">商品未参加推广</span>"), std::u16string::npos);
    EXPECT_NE(page.find(u"<a href='javascript:alert(&quot;该商品没有参加活动\\u000A"
                        u"转链错误详情：商品不存在：item-not-exist&quot;);'"),
              std::u16string::npos);
    // The price is asked for whatever the conversion said.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/v1/get-privilege", "/v1/get-item-info"}));
}

TEST_F(ItemLookupJob, ARejectedSessionIsRefreshedOnceOnTheWorker) {
    TheStandIn().ExpireSession();
    const std::u16string page = UnescapeJs(LookUp(520000000001).script);
    EXPECT_NE(page.find(u"佣金10.23元"), std::u16string::npos);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/v1/get-privilege", "/tb-session/query",
                                                 "/v1/get-privilege", "/v1/get-item-info"}));
}

TEST_F(ItemLookupJob, WithoutThePriceTheCommissionIsUnknown) {
    struct Row {
        const char* primary;
        const char* fallback;
    } rows[] = {
        {"oops", "oops"},  // the lookup failed
        {R"({"status":200,"item_info":{"zk_final_price":"nan"}})", nullptr},
        {R"({"status":200,"item_info":{"zk_final_price":"1e999"}})", nullptr},
        {R"({"status":200,"item_info":{"title":"no price"}})", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.primary);
        TheStandIn().Reset();
        TheStandIn().Misbehave("/v1/get-item-info", {{"body", row.primary}});
        if (row.fallback) TheStandIn().Misbehave("/v2/get-item-info", {{"body", row.fallback}});
        const std::u16string page = UnescapeJs(LookUp(520000000001).script);
        EXPECT_NE(page.find(u">佣金未知</span>"), std::u16string::npos);
        EXPECT_EQ(page.find(u"佣金-"), std::u16string::npos);
        EXPECT_NE(page.find(u">10</span>"), std::u16string::npos);
    }
}

TEST_F(ItemLookupJob, NoServiceAtAll) {
    SetServiceEndpoints(ClosedHost(), ClosedHost() + u"/v1", ClosedHost() + u"/v2");
    const std::u16string page = UnescapeJs(LookUp(520000000001).script);
    EXPECT_NE(page.find(u"<a href='javascript:alert(&quot;转链失败，无法连接API服务器&quot;);'"),
              std::u16string::npos);
    EXPECT_NE(page.find(u">无法连接服务器</span>"), std::u16string::npos);
}

}  // namespace
