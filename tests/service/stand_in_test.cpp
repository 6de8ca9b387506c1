#include <httplib.h>

#include "service/http_client.h"
#include "tests/service/affiliate_fixture.h"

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
    // Each cookie arrives as a leading blank and name=value followed by a semicolon, with
    // attributes such as Path and HttpOnly dropped.
    EXPECT_EQ(response.cookies, " sid=1; u=2;");

    TheStandIn().Misbehave("/old-item", {{"redirect", "/item.htm?id=520000000001"}});
    // The client follows the redirect. effective_url holds the final address, and the body is that
    // item page.
    ASSERT_TRUE(CHttpClient().Post(Url(u"/old-item"), u"a=1", response));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.effective_url, Utf8(Url(u"/item.htm?id=520000000001")));
    EXPECT_NE(response.body.find("<ul class=\"tb-meta\">"), std::string::npos);
}

TEST_F(StandInControls, ARuleCanBeLimitedToSomeRequests) {
    // With times set to 1, only the first request gets the 502; the next one is served normally.
    TheStandIn().Misbehave("/v1/get-item-info", {{"status", "502"}, {"times", "1"}});
    HttpResponse response;
    CHttpClient client;
    ASSERT_TRUE(client.Post(Url(u"/v1/get-item-info"), u"item_id=1", response));
    EXPECT_EQ(response.status, 502);
    ASSERT_TRUE(client.Post(Url(u"/v1/get-item-info"), u"item_id=1", response));
    EXPECT_EQ(response.status, 200);
}

TEST_F(StandInControls, ServesTheButtonImagesAndBothShapesOfItemPage) {
    httplib::Client client("127.0.0.1", TheStandIn().port());
    for (const char* image : {"coupon.png", "commission1.png", "commission2.png"}) {
        auto result = client.Get(std::string("/inner/") + image);
        ASSERT_TRUE(result) << image;
        EXPECT_EQ(result->status, 200) << image;
        EXPECT_EQ(result->get_header_value("Content-Type"), "image/png") << image;
        // Each image must begin with the PNG signature.
        EXPECT_EQ(result->body.substr(0, 8), "\x89PNG\r\n\x1a\n") << image;
    }
    // An image name outside the three served ones gets a 404.
    auto missing = client.Get("/inner/other.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // The browser puts its buttons after the price block of either shop's page.
    auto taobao = client.Get("/item.htm?id=520000000001");
    ASSERT_TRUE(taobao);
    EXPECT_NE(taobao->body.find("<ul class=\"tb-meta\">"), std::string::npos);
    // The second id serves the other page shape, which carries its own panel and its price text.
    auto tmall = client.Get("/item.htm?id=520000000002");
    ASSERT_TRUE(tmall);
    EXPECT_NE(tmall->body.find("<div class=\"tm-fcs-panel\">"), std::string::npos);
    EXPECT_NE(tmall->body.find("89.00"), std::string::npos);
}

}  // namespace
