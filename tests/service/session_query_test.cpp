#include "service/session_query.h"

#include "tests/service/affiliate_fixture.h"

namespace {

class SessionQuery : public AgainstStandIn {};

struct Outputs {
    std::u16string key = u"old", userId = u"old", nick = u"old", expire = u"old";
    int64_t memberId = -1;

    // Passes every field by reference, so QuerySession writes straight into this object.
    ApiStatus Query() { return QuerySession(key, userId, nick, expire, memberId); }
};

// Distinct per call, so that no two tests share a tick-count value.
uint32_t g_fakeTick = 1000;
// Returns the current value unchanged; a test raises g_fakeTick before refreshing to present a new
// tick.
uint32_t FakeTick() { return g_fakeTick; }

TEST_F(SessionQuery, SignsTheUserIdAndFillsTheSession) {
    Outputs out;
    ApiStatus status = out.Query();
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.message, u"获取授权成功");
    EXPECT_EQ(status.detail, u"");
    std::vector<ReceivedRequest> requests = TheStandIn().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/tb-session/query");
    // md5("velo:2")
    EXPECT_EQ(requests[0].body, "appkey=pkpmzes&user_id=2&sign=a08b40e783ef35567ed224ade37fc39a");
    EXPECT_FALSE(out.key.empty());
    EXPECT_EQ(out.userId, u"2200000002");
    EXPECT_EQ(out.nick, u"样例小店");
    EXPECT_EQ(out.expire, u"2030-12-31 23:59:59");
    EXPECT_EQ(out.memberId, 110000002);
}

TEST_F(SessionQuery, ReadsEveryAnswerShape) {
    using Fields = std::vector<std::pair<std::string, std::string>>;
    struct Row {
        const char* name;
        Fields rule;
        int32_t code;
        std::u16string message;
    } rows[] = {
        {"numbers as text and text as number",
         {{"body",
           R"({"status":200,"session_key":"k1","taobao_user_id":12345,"taobao_user_nick":"n",)"
           R"("session_expire_time":"t","alimama_member_id":"987"})"}},
         0,
         u"获取授权成功"},
        {"HTTP status is not looked at",
         {{"status", "502"}, {"body", R"({"status":200,"session_key":"k2"})"}},
         0,
         u"获取授权成功"},
        {"no session key", {{"body", R"({"status":200})"}}, 1, u"获取授权失败，"},
        {"no session key, with msg",
         {{"body", R"({"status":200,"msg":"未授权"})"}},
         1,
         u"获取授权失败，未授权"},
        {"session key not a string",
         {{"body", R"({"status":200,"session_key":5,"msg":"x"})"}},
         1,
         u"获取授权失败，x"},
        {"refused",
         {{"body", R"({"status":401,"session_key":"k","msg":"expired"})"}},
         1,
         u"获取授权失败，expired"},
        {"msg not a string", {{"body", R"({"status":401,"msg":["x"]})"}}, 1, u"获取授权失败，"},
        {"status as a string",
         {{"body", R"({"status":"200","session_key":"k"})"}},
         3,
         u"解析数据错误"},
        {"status beyond 32 bits",
         {{"body", R"({"status":4294967496,"session_key":"k"})"}},
         3,
         u"解析数据错误"},
        {"HTML error page",
         {{"status", "502"}, {"content_type", "text/html"}, {"body", "<html>Bad Gateway</html>"}},
         3,
         u"解析数据错误"},
        {"truncated JSON", {{"body", R"({"status":200,"session_key":"k")"}}, 3, u"解析数据错误"},
        {"empty body", {{"body", ""}}, 3, u"解析数据错误"},
        {"array root", {{"body", R"([{"status":200}])"}}, 3, u"解析数据错误"},
        {"connection closed mid-body",
         {{"truncate", "1"}, {"body", R"({"status":200,"session_key":"k"})"}},
         2,
         u"无法连接API服务器"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TheStandIn().Misbehave("/tb-session/query", row.rule);
        Outputs out;
        ApiStatus status = out.Query();
        EXPECT_EQ(status.code, row.code);
        EXPECT_EQ(Utf8(status.message), Utf8(row.message));
        // Holds both ways: every failure leaves the key as "old", and every success replaces it.
        EXPECT_EQ(out.key == u"old", row.code != 0) << "out values are written only on success";
    }
    // On success every output is written. The missing nick becomes empty text rather than staying
    // "old".
    TheStandIn().Misbehave("/tb-session/query",
                           {{"body", R"({"status":200,"session_key":"k1","taobao_user_id":12345,)"
                                     R"("alimama_member_id":"987"})"}});
    Outputs out;
    out.Query();
    EXPECT_EQ(out.key, u"k1");
    EXPECT_EQ(out.userId, u"12345");
    EXPECT_EQ(out.nick, u"");
    EXPECT_EQ(out.memberId, 987);
}

TEST_F(SessionQuery, UnreachableServer) {
    SetServiceEndpoints(ClosedHost(), Host() + u"/v1", Host() + u"/v2");
    Outputs out;
    ApiStatus status = out.Query();
    EXPECT_EQ(status.code, 2);
    EXPECT_EQ(status.message, u"无法连接API服务器");
    EXPECT_EQ(out.key, u"old");
}

TEST_F(SessionQuery, RefreshRunsOncePerTickAndKeepsTheSessionOnFailure) {
    g_fakeTick += 1000;
    // A second refresh at the same tick makes no query.
    RefreshSession(FakeTick);
    RefreshSession(FakeTick);
    EXPECT_EQ(TheStandIn().CountOf("/tb-session/query"), 1);
    SessionInfo first = CurrentSession();
    EXPECT_FALSE(first.sessionKey.empty());
    EXPECT_EQ(first.alimamaMemberId, 110000002);

    TheStandIn().Misbehave("/tb-session/query", {{"body", "<html>busy</html>"}});
    // Raising the tick by one is enough for the next refresh to query. Since the HTML answer
    // fails, the stored key stays.
    g_fakeTick += 1;
    RefreshSession(FakeTick);
    EXPECT_EQ(TheStandIn().CountOf("/tb-session/query"), 2);
    EXPECT_EQ(CurrentSession().sessionKey, first.sessionKey);

    TheStandIn().Reset();
    // With the rules dropped and the session expired, the next query answers with a different key.
    TheStandIn().ExpireSession();
    g_fakeTick += 1;
    RefreshSession(FakeTick);
    EXPECT_NE(CurrentSession().sessionKey, first.sessionKey);
}

TEST_F(SessionQuery, TheFirstRefreshRunsWhateverTheTick) {
    uint32_t (*tickZero)() = [] { return 0u; };
    // With the member id cleared to 0, a refresh at tick 0 still queries and stores the member id
    // from the answer.
    SetAlimamaMemberId(0);
    RefreshSession(tickZero);
    EXPECT_EQ(TheStandIn().CountOf("/tb-session/query"), 1);
    EXPECT_EQ(CurrentSession().alimamaMemberId, 110000002);
}

}  // namespace
