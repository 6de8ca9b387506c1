/*
 * Tests GetItemInfo against the fixture's service: the signed form body it posts, how answer
 * fields land in an ItemInfo, which code and message each answer shape gives, and when it moves
 * from the /v1 base to the /v2 fallback. Misbehave replaces a route's answer for one test or row.
 * Requests and CountOf show what was sent. Fields an answer lacks, or gives with the wrong type,
 * keep the record's earlier values.
 */
#include "service/item_info.h"

#include "tests/service/affiliate_fixture.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr int64_t kTshirt = 520000000001;
constexpr int64_t kMilk = 520000000002;

class ItemInfoLookup : public AgainstStandIn {
protected:
    // The body is appkey, an empty token, sign as Md5Of of "velo:" plus the id, then item_id. For
    // id 1 the sign is Md5Of("velo:1").
    std::string ExpectedBody(int64_t id) {
        std::string text = std::to_string(id);
        return "appkey=pkpmzes&token=&sign=" + Md5Of("velo:" + text) + "&item_id=" + text;
    }
};

TEST_F(ItemInfoLookup, SignsTheItemAndFillsTheRecord) {
    ItemInfo item;
    ApiStatus status = GetItemInfo(kTshirt, item);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.message, u"获取商品信息");
    EXPECT_EQ(status.detail, u"");
    std::vector<ReceivedRequest> requests = TheStandIn().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v1/get-item-info");
    EXPECT_EQ(requests[0].body, ExpectedBody(kTshirt));
    EXPECT_EQ(item.title, u"纯棉短袖T恤男夏季宽松上衣");
    EXPECT_EQ(item.item_url, u"https://item.taobao.com/item.htm?id=520000000001");
    EXPECT_EQ(item.pict_url, u"http://" + Host() + u"/pictures/520000000001.jpg");
    EXPECT_EQ(item.zk_final_price, 59.9f);
    EXPECT_EQ(item.user_type, 1);  // the service's 0
    EXPECT_EQ(item.seller_id, 1000001);

    ItemInfo tmall;
    EXPECT_EQ(GetItemInfo(kMilk, tmall).code, 0);
    // A second item shows the other mapping: user_type 2.
    EXPECT_EQ(tmall.user_type, 2);
}

// An empty primary rule points /v1 at ClosedHost, so that base cannot be reached. A failed
// transfer or a non-200 status on /v1 moves to /v2, whose HTTP status is ignored; the code then
// depends only on whether its body reads. When both bases fail to transfer, the result is code 2.
TEST_F(ItemInfoLookup, AsksTheFallbackBaseWhenThePrimaryFails) {
    struct Row {
        const char* name;
        Fields primary;  // rule for /v1; empty: the primary base is unreachable
        Fields fallback;
        int32_t code;
        std::u16string message;
    } rows[] = {
        {"HTTP 502", {{"status", "502"}}, {}, 0, u"获取商品信息"},
        {"connection closed mid-body", {{"truncate", "1"}}, {}, 0, u"获取商品信息"},
        {"unreachable", {}, {}, 0, u"获取商品信息"},
        {"fallback's HTTP status is not looked at",
         {{"status", "500"}},
         {{"status", "503"}},
         0,
         u"获取商品信息"},
        {"fallback answers garbage",
         {{"status", "502"}},
         {{"body", "<html>oops</html>"}},
         1,
         u"获取商品信息失败，"},
        {"both unreachable", {}, {{"truncate", "1"}}, 2, u"无法连接API服务器"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears rules and recorded requests so each row starts clean.
        TheStandIn().Reset();
        std::u16string primary = row.primary.empty() ? ClosedHost() : Host();
        SetServiceEndpoints(Host(), primary + u"/v1", Host() + u"/v2");
        if (!row.primary.empty()) TheStandIn().Misbehave("/v1/get-item-info", row.primary);
        if (!row.fallback.empty()) TheStandIn().Misbehave("/v2/get-item-info", row.fallback);
        ItemInfo item;
        ApiStatus status = GetItemInfo(kTshirt, item);
        EXPECT_EQ(status.code, row.code);
        EXPECT_EQ(Utf8(status.message), Utf8(row.message));
        std::vector<ReceivedRequest> requests = TheStandIn().Requests();
        ASSERT_FALSE(requests.empty());
        // The last request in every row goes to /v2 with the same signed body, so the fallback
        // re-sends it unchanged.
        EXPECT_EQ(requests.back().path, "/v2/get-item-info");
        EXPECT_EQ(requests.back().body, ExpectedBody(kTshirt));
    }
}

// An HTTP 200 with unreadable JSON gives code 1 and never reaches /v2.
TEST_F(ItemInfoLookup, AnHttpOkAnswerIsNeverRetried) {
    TheStandIn().Misbehave("/v1/get-item-info", {{"body", "not json"}});
    ItemInfo item;
    EXPECT_EQ(GetItemInfo(kTshirt, item).code, 1);
    EXPECT_EQ(TheStandIn().CountOf("/v2/get-item-info"), 0);
}

// Read from the rows: a price counts only when given as a string that fits a float ("59.90" →
// 59.9f); a numeric 59.9, "1e39" and "4e919" keep 1.5. user_type 0 maps to 1 and 1 to 2; "0" keeps
// 9. seller_id takes INT64_MAX, but a value past it or 1.5 keeps 99. Status 500 with item_info
// gives "status error"; without it, msg follows the prefix. A status given as a string, a
// non-object, truncated JSON or an empty body leave just the prefix.
TEST_F(ItemInfoLookup, ReadsEveryAnswerShape) {
    struct Row {
        const char* body;
        int32_t code;
        std::u16string message;
        std::u16string title;
        float price;
        int32_t userType;
        int64_t sellerId;
    } rows[] = {
        // The record starts as title "old", price 1.5, user type 9, seller 99.
        {R"({"status":200,"item_info":{"title":"T","zk_final_price":"59.90","user_type":0,)"
         R"("seller_id":9223372036854775807}})",
         0, u"获取商品信息", u"T", 59.9f, 1, INT64_MAX},
        {R"({"status":200,"item_info":{"zk_final_price":59.9,"user_type":1}})", 0, u"获取商品信息",
         u"old", 1.5f, 2, 99},
        {R"({"status":200,"item_info":{"title":7,"zk_final_price":"1e39","user_type":"0",)"
         R"("seller_id":1.5}})",
         0, u"获取商品信息", u"old", 1.5f, 9, 99},
        {R"({"status":200,"item_info":{"seller_id":18446744073709551615}})", 0, u"获取商品信息",
         u"old", 1.5f, 9, 99},
        // Too small for single precision, however far: 0, not the old price.
        {R"({"status":200,"item_info":{"zk_final_price":"1e-50"}})", 0, u"获取商品信息", u"old",
         0.0f, 9, 99},
        {R"({"status":200,"item_info":{"zk_final_price":"4e-919"}})", 0, u"获取商品信息", u"old",
         0.0f, 9, 99},
        {R"({"status":200,"item_info":{"zk_final_price":"-0.)"
         "00000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000001\"}}",
         0, u"获取商品信息", u"old", 0.0f, 9, 99},
        {R"({"status":200,"item_info":{"zk_final_price":"4e919"}})", 0, u"获取商品信息", u"old",
         1.5f, 9, 99},
        {R"({"status":500,"msg":"busy","item_info":{"title":"T"}})", 1,
         u"获取商品信息失败,status error", u"old", 1.5f, 9, 99},
        {R"({"status":500,"msg":"busy"})", 1, u"获取商品信息失败，busy", u"old", 1.5f, 9, 99},
        {R"({"status":200,"msg":"no data","item_info":[]})", 1, u"获取商品信息失败，no data",
         u"old", 1.5f, 9, 99},
        {R"({"status":"200","item_info":{"title":"T"}})", 1, u"获取商品信息失败，", u"old", 1.5f, 9,
         99},
        {R"(["status",200])", 1, u"获取商品信息失败，", u"old", 1.5f, 9, 99},
        {R"({"status":200,"item_info":{"title":"T"})", 1, u"获取商品信息失败，", u"old", 1.5f, 9,
         99},
        {"", 1, u"获取商品信息失败，", u"old", 1.5f, 9, 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        TheStandIn().Misbehave("/v1/get-item-info", {{"body", row.body}});
        // Fields are title, item_url, pict_url, zk_final_price, user_type, seller_id, in that
        // order.
        ItemInfo item{u"old", u"", u"", 1.5f, 9, 99};
        ApiStatus status = GetItemInfo(kTshirt, item);
        EXPECT_EQ(status.code, row.code);
        EXPECT_EQ(Utf8(status.message), Utf8(row.message));
        EXPECT_EQ(Utf8(item.title), Utf8(row.title));
        EXPECT_EQ(item.zk_final_price, row.price);
        EXPECT_EQ(item.user_type, row.userType);
        EXPECT_EQ(item.seller_id, row.sellerId);
    }
}

// For id 1 the service answers item-not-exist, and the message joins the failure prefix, its text
// and that code.
TEST_F(ItemInfoLookup, AnUnknownItemCarriesTheServiceText) {
    ItemInfo item;
    ApiStatus status = GetItemInfo(1, item);
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(Utf8(status.message), Utf8(u"获取商品信息失败，商品不存在：item-not-exist"));
}

}  // namespace
