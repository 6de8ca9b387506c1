// Answers holding Chinese characters whose GBK form ends in a backslash byte, read under a
// GBK locale: every answer kind hands them on unchanged.
#include "service/item_info.h"
#include "service/link_conversion.h"
#include "service/session_query.h"
#include "tests/service/affiliate_fixture.h"
#include "tests/support/gbk_locale.h"

namespace {

// Item id handed to every lookup; these tests check only what comes back in the answers.
constexpr int64_t kTshirt = 520000000001;

// Every test runs against the fixture's server. SetUp refuses to go on unless the process's ANSI
// code page is GBK, because the characters under test end in a backslash byte only in that
// encoding.
class GbkAnswerTest : public AgainstStandIn {
protected:
    void SetUp() override {
        AgainstStandIn::SetUp();
        // An ASSERT in SetUp keeps the test body from running, so a machine without a GBK locale
        // fails instead of passing with nothing checked.
        ASSERT_EQ(AnsiCodePageName(), "GBK");
    }

    // Builds a one-character UTF-16 string and converts it to UTF-8, so the character can be
    // spliced into a JSON body and into the expected text.
    static std::string Utf8Of(char16_t character) { return Utf8(std::u16string(1, character)); }
};

TEST_F(GbkAnswerTest, ItemTitle) {
    for (char16_t character : std::u16string_view(kBackslashTrailCharacters)) {
        SCOPED_TRACE(Utf8Of(character));
        // The title puts the character right before the closing quote. There, a trail byte read as
        // a backslash would escape the quote.
        TheStandIn().Misbehave(
            "/v1/get-item-info",
            {{"body", R"({"status":200,"item_info":{"title":"T)" + Utf8Of(character) +
                          R"(","zk_final_price":"9.90"}})"}});
        ItemInfo item;
        EXPECT_EQ(GetItemInfo(kTshirt, item).code, 0);
        EXPECT_EQ(Utf8(item.title), "T" + Utf8Of(character));
        // The price comes as the string "9.90" and must still read as 9.9f next to the odd title.
        EXPECT_EQ(item.zk_final_price, 9.9f);
    }
}

TEST_F(GbkAnswerTest, LinkConversionCouponAndRefusal) {
    for (char16_t character : std::u16string_view(kBackslashTrailCharacters)) {
        SCOPED_TRACE(Utf8Of(character));
        TheStandIn().Misbehave(
            "/v1/get-privilege",
            {{"body", R"({"status":200,"data":{"coupon_click_url":"https://s/)" +
                          Utf8Of(character) + R"(","coupon_info":")" + Utf8Of(character) +
                          R"(满99元减10元","max_commission_rate":"5.5"}})"}});
        PrivilegeResult result;
        float rate = 0;
        EXPECT_EQ(ConvertLink(kTshirt, kTestPid, result, rate).code, 0);
        EXPECT_EQ(Utf8(result.click_url), "https://s/" + Utf8Of(character));
        // coupon_fee is read out of the coupon_info text: 10, not the 99 threshold, even with the
        // character in front of it.
        EXPECT_EQ(result.coupon_fee, 10);
        EXPECT_EQ(rate, 5.5f);

        // The same route now answers status 500. The refusal gives code 1, and its detail is a
        // fixed prefix followed by the service's msg, character included.
        TheStandIn().Misbehave(
            "/v1/get-privilege",
            {{"body", R"({"status":500,"msg":")" + Utf8Of(character) + R"(item-not-exist"})"}});
        ApiStatus refused = ConvertLink(kTshirt, kTestPid, result, rate);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(Utf8(refused.detail), "转链错误详情：" + Utf8Of(character) + "item-not-exist");
    }
}

TEST_F(GbkAnswerTest, SessionNick) {
    for (char16_t character : std::u16string_view(kBackslashTrailCharacters)) {
        SCOPED_TRACE(Utf8Of(character));
        TheStandIn().Misbehave(
            "/tb-session/query",
            {{"body", R"({"status":200,"session_key":"k1","taobao_user_nick":")" +
                          Utf8Of(character) + R"("})"}});
        std::u16string key, userId, nick, expires;
        int64_t memberId = 0;
        EXPECT_EQ(QuerySession(key, userId, nick, expires, memberId).code, 0);
        EXPECT_EQ(key, u"k1");
        EXPECT_EQ(Utf8(nick), Utf8Of(character));
    }
}

TEST_F(GbkAnswerTest, CharactersGbkLacksStillReadAsQuestionMarks) {
    TheStandIn().Misbehave(
        "/v1/get-item-info",
        {{"body", R"({"status":200,"item_info":{"title":"a\uac00\ud83d\ude00b"}})"}});
    ItemInfo item;
    EXPECT_EQ(GetItemInfo(kTshirt, item).code, 0);
    EXPECT_EQ(item.title, u"a??b");
}

}  // namespace
