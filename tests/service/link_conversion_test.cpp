#include "service/link_conversion.h"

#include <map>

#include "service/session_query.h"
#include "tests/service/affiliate_fixture.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr int64_t kTshirt = 520000000001;

uint32_t g_tick = 50000;
// Each call returns a larger value. RefreshSession therefore sees a new tick in every SetUp and
// queries again instead of skipping.
uint32_t NextTick() { return ++g_tick; }

class LinkConversion : public AgainstStandIn {
protected:
    void SetUp() override {
        AgainstStandIn::SetUp();
        RefreshSession(NextTick);
        // Resetting after the refresh keeps the refresh's own session query out of the request
        // log.
        TheStandIn().Reset();
    }

    // Builds the form body a conversion must send. The sign is the MD5 of "velo:" followed by
    // item, session key and pid joined with "&", and the token is left empty.
    std::string ExpectedBody(int64_t id, const std::u16string& sessionKey) {
        std::string item = std::to_string(id);
        std::string key = Utf8(sessionKey);
        std::string pid = Utf8(kTestPid);
        return "appkey=pkpmzes&token=&sign=" + Md5Of("velo:" + item + "&" + key + "&" + pid) +
               "&itemid=" + item + "&session_key=" + key + "&pid=" + pid;
    }
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const ReceivedRequest& request : TheStandIn().Requests())
            paths.push_back(request.path);
        return paths;
    }
};

TEST_F(LinkConversion, ConvertsTheSampleItems) {
    struct Row {
        int64_t id;
        const char* chosenKind;
        int32_t fee;
        float rate;
        int32_t couponAmount, mmCouponAmount;
    } rows[] = {
        {520000000001, "kind=plain", 10, 20.5f, 10, 5},  // rate as text
        {520000000002, "kind=plain", 15, 12.5f, 15, 0},  // no mm link; rate as a fraction
        {520000000003, "kind=plain", 0, 5.0f, 0, 0},     // no coupon at all; integer rate
        {520000000004, "kind=mm", 30, 30.0f, 20, 30},    // the larger mm coupon wins
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        PrivilegeResult result;
        // The rate starts at -1, so a conversion that never writes it fails the comparison.
        float rate = -1;
        ApiStatus status = ConvertLink(row.id, g_strPid.Get(), result, rate);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(status.message, u"转链成功");
        EXPECT_EQ(status.detail, u"");
        EXPECT_NE(Utf8(result.click_url).find(row.chosenKind), std::string::npos);
        EXPECT_EQ(result.coupon_fee, row.fee);
        EXPECT_EQ(result.coupon_amount, row.couponAmount);
        EXPECT_EQ(result.mm_coupon_amount, row.mmCouponAmount);
        EXPECT_EQ(rate, row.rate);
    }
    // Four conversions produce exactly four requests, so no session query was needed. Only the
    // first body is compared with its exact signature.
    std::vector<ReceivedRequest> requests = TheStandIn().Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].path, "/v1/get-privilege");
    EXPECT_EQ(requests[0].body, ExpectedBody(kTshirt, SessionKey()));
}

TEST_F(LinkConversion, ARejectedSessionIsRefreshedOnceAndTheConversionRepeated) {
    std::u16string oldKey = SessionKey();
    TheStandIn().ExpireSession();
    PrivilegeResult result;
    float rate = 0;
    ApiStatus status = ConvertLink(kTshirt, kTestPid, result, rate);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/v1/get-privilege", "/tb-session/query",
                                                 "/v1/get-privilege"}));
    EXPECT_NE(SessionKey(), oldKey);
    EXPECT_EQ(TheStandIn().Requests().back().body, ExpectedBody(kTshirt, SessionKey()));
}

TEST_F(LinkConversion, AnEmptySessionKeyIsRefreshedToo) {
    // With an empty stored key, exactly one session query is made before the conversion succeeds.
    StoreSession(SessionInfo{});
    PrivilegeResult result;
    float rate = 0;
    EXPECT_EQ(ConvertLink(kTshirt, kTestPid, result, rate).code, 0);
    EXPECT_EQ(TheStandIn().CountOf("/tb-session/query"), 1);
    EXPECT_FALSE(SessionKey().empty());
}

TEST_F(LinkConversion, ASecondRejectionIsReturnedWithoutAnotherRetry) {
    // The rule has no times limit, so the retry after the refresh gets the same rejection. The
    // result is code 5 with the server's msg in the detail, and no third attempt is made.
    TheStandIn().Misbehave("/v1/get-privilege",
                           {{"body", R"({"status":500,"msg":"isv.invalid-sessionkey"})"}});
    PrivilegeResult result;
    float rate = 0;
    ApiStatus status = ConvertLink(kTshirt, kTestPid, result, rate);
    EXPECT_EQ(status.code, 5);
    EXPECT_EQ(status.message, u"转链失败，授权无效，请管理员重新授权");
    EXPECT_EQ(status.detail, u"转链错误详情：isv.invalid-sessionkey");
    EXPECT_EQ(TheStandIn().CountOf("/v1/get-privilege"), 2);
    EXPECT_EQ(TheStandIn().CountOf("/tb-session/query"), 1);
}

TEST_F(LinkConversion, PrimaryAndFallbackBases) {
    const std::map<int32_t, std::u16string> kMessages = {
        {0, u"转链成功"}, {2, u"转链失败，无法连接API服务器"}, {3, u"转链失败，解析数据错误"}};
    struct Row {
        const char* name;
        // An empty primary list points the primary base at a closed port. Every row that cannot
        // use the primary answer asks the fallback, which then answers normally with code 0. The
        // exception is the garbage body that has the word: it is taken from the primary as a parse
        // error, and the fallback is never asked. A bad fallback answer is reported as it is, and
        // two unreachable bases give code 2.
        Fields primary;  // empty: the primary base is unreachable
        Fields fallback;
        int32_t code;
        bool fallbackAsked;
    } rows[] = {
        {"HTTP 502", {{"status", "502"}}, {}, 0, true},
        {"HTML without the word",
         {{"content_type", "text/html"}, {"body", "<html>维护中</html>"}},
         {},
         0,
         true},
        {"unreachable", {}, {}, 0, true},
        {"connection closed mid-body", {{"truncate", "1"}}, {}, 0, true},
        {"garbage with the word is used", {{"body", "status: maintenance"}}, {}, 3, false},
        {"fallback used as it is",
         {{"status", "502"}},
         {{"status", "502"}, {"body", "<html/>"}},
         3,
         true},
        {"both unreachable", {}, {{"truncate", "1"}}, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rules and the request log are dropped for each row. Without this, the count of fallback
        // requests would carry over between rows.
        TheStandIn().Reset();
        std::u16string primary = row.primary.empty() ? ClosedHost() : Host();
        SetServiceEndpoints(Host(), primary + u"/v1", Host() + u"/v2");
        if (!row.primary.empty()) TheStandIn().Misbehave("/v1/get-privilege", row.primary);
        if (!row.fallback.empty()) TheStandIn().Misbehave("/v2/get-privilege", row.fallback);
        PrivilegeResult result;
        float rate = 0;
        ApiStatus status = GetPrivilege(kTshirt, kTestPid, result, rate);
        EXPECT_EQ(status.code, row.code);
        EXPECT_EQ(TheStandIn().CountOf("/v2/get-privilege"), row.fallbackAsked ? 1 : 0);
        EXPECT_EQ(Utf8(status.message), Utf8(kMessages.at(row.code)));
    }
}

TEST_F(LinkConversion, ReadsEveryAnswerShape) {
    struct Row {
        const char* body;
        int32_t code;
        std::u16string message;
        std::u16string detail;
        float rate;
        bool written;
    } rows[] = {
        {R"({"status":200,"data":{"max_commission_rate":20.5}})", 0, u"转链成功", u"", 20.5f, true},
        {R"({"status":200,"data":{"max_commission_rate":20}})", 0, u"转链成功", u"", 20.0f, true},
        {R"({"status":200,"data":{"max_commission_rate":"abc"}})", 0, u"转链成功", u"", 0.0f, true},
        {R"({"status":200,"data":[{"max_commission_rate":20}]})", 1, u"", u"转链错误详情：", 0.0f,
         false},
        {R"({"status":200})", 1, u"", u"转链错误详情：", 0.0f, false},
        {R"({"status":500,"msg":"pid-not-correct, item-not-exist"})", 1, u"该商品没有参加活动",
         u"转链错误详情：pid-not-correct, item-not-exist", 0.0f, false},
        {R"({"status":500,"msg":{"code":"item-not-exist"}})", 1, u"", u"转链错误详情：", 0.0f,
         false},
        {R"({"status":"200","data":{}})", 3, u"转链失败，解析数据错误", u"", 0.0f, false},
        {R"({"status":200,"data":{})", 3, u"转链失败，解析数据错误", u"", 0.0f, false},
        {R"(["status"])", 3, u"转链失败，解析数据错误", u"", 0.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        TheStandIn().Misbehave("/v1/get-privilege", {{"body", row.body}});
        // Every field starts as "old" or 7, so the checks below show exactly which fields a call
        // writes.
        PrivilegeResult result{u"old", 7, u"old", 7, u"old", 7};
        float rate = -1;
        ApiStatus status = GetPrivilege(kTshirt, kTestPid, result, rate);
        EXPECT_EQ(status.code, row.code);
        EXPECT_EQ(Utf8(status.message), Utf8(row.message));
        EXPECT_EQ(Utf8(status.detail), Utf8(row.detail));
        // A numeric or integer rate is read, and the text "abc" gives 0 while the call still
        // succeeds. Data that is an array or is missing gives code 1 with an empty message. A
        // status of 500 with a text msg puts that msg into the detail, and a msg that is not text
        // leaves the detail as the bare prefix. A status given as text, a truncated body or an
        // array root gives code 3.
        EXPECT_EQ(rate, row.rate);
        // A success overwrites both links; the amounts keep their values without a coupon text.
        EXPECT_EQ(result.coupon_click_url, row.written ? u"" : u"old");
        EXPECT_EQ(result.click_url, row.written ? u"" : u"old");
        // None of these answers carries coupon text, so coupon_fee keeps its 7 even when the call
        // succeeds.
        EXPECT_EQ(result.coupon_fee, 7);
    }
}

}  // namespace
