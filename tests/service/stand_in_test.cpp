#include "affiliate_fixture.h"
#include "http_client.h"

namespace {

class StandInControls : public AgainstStandIn {
protected:
    std::u16string Url(std::u16string_view path) {
        return u"http://" + Host() + std::u16string(path);
    }
};

TEST_F(StandInControls, CookiesAndARedirectReachTheClient) {
    TheStandIn().Misbehave(
        "/tb-session/query",
        {{"cookie", "sid=1; Path=/"}, {"cookie", "u=2; HttpOnly"}, {"delay_ms", "50"}});
    HttpResponse response;
    ASSERT_TRUE(CHttpClient().Post(Url(u"/tb-session/query"), u"appkey=x", response));
    EXPECT_EQ(response.cookies, " sid=1; u=2;");

    TheStandIn().Misbehave("/old-item", {{"redirect", "/item.htm?id=520000000001"}});
    ASSERT_TRUE(CHttpClient().Post(Url(u"/old-item"), u"a=1", response));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.effective_url, Utf8(Url(u"/item.htm?id=520000000001")));
    EXPECT_NE(response.body.find("<ul class=\"tb-meta\">"), std::string::npos);
}

TEST_F(StandInControls, ARuleCanBeLimitedToSomeRequests) {
    TheStandIn().Misbehave("/v1/get-item-info", {{"status", "502"}, {"times", "1"}});
    HttpResponse response;
    CHttpClient client;
    ASSERT_TRUE(client.Post(Url(u"/v1/get-item-info"), u"item_id=1", response));
    EXPECT_EQ(response.status, 502);
    ASSERT_TRUE(client.Post(Url(u"/v1/get-item-info"), u"item_id=1", response));
    EXPECT_EQ(response.status, 200);
}

}  // namespace
