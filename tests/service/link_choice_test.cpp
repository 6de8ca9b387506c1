/*
 * Tests ParseCouponAmount, which takes the discount out of a coupon description, and ChooseLink,
 * which picks between the plain and mm coupon links of a PrivilegeResult and sets click_url and
 * coupon_fee from the link it picks.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "service/link_conversion.h"

namespace {

// Converts text to UTF-8 so that failure messages show readable text.
std::string Utf8(std::u16string_view text) { return WideToMultiByte(CodePage::Utf8, text); }

TEST(CouponAmount, TakesTheDiscountOfTheFirstMatch) {
    struct Row {
        std::u16string info;
        int32_t amount;
    } rows[] = {
        {u"满100元减20元", 20},
        {u"满99.00元减10.00元", 10},
        {u"单笔满59元减10元,限领1张", 10},
        {u"满200元减50元 满100元减20元", 50},
        {u"满100元减99999999999元", INT32_MAX},
        {u"", -1},  // nothing to parse: unchanged
        {u"立减20元", -1},
        {u"满100减20元", -1},
        {u"满元减20元", -1},
        {std::u16string(5000, u'满') + u"满100元减20元", -1},  // not a coupon description
    };
    for (const Row& row : rows) {
        // Starting at -1 shows when a description leaves the amount untouched. Only the first
        // threshold-and-discount match counts, so 50 wins over 20. Decimals such as 10.00 give 10,
        // and a discount too large for 32 bits is held at INT32_MAX. A 5000-character prefix
        // leaves the amount unchanged even though a valid match follows it.
        int32_t amount = -1;
        ParseCouponAmount(row.info, amount);
        EXPECT_EQ(amount, row.amount) << Utf8(row.info.substr(0, 40));
    }
}

TEST(CouponChoice, PicksTheMmLinkOnlyForALargerCoupon) {
    struct Row {
        std::u16string mmLink;
        int32_t plainAmount, mmAmount;
        std::u16string chosen;
        int32_t fee;
    } rows[] = {
        {u"mm", 20, 30, u"mm", 30},  {u"mm", 30, 30, u"plain", 30}, {u"mm", 30, 20, u"plain", 30},
        {u"", 10, 30, u"plain", 10}, {u"mm", 0, 0, u"plain", 0},    {u"mm", -5, 0, u"mm", 0},
    };
    // The mm link is taken only when it is non-empty and its amount is strictly larger, so a tie
    // of 30 and 30 keeps the plain link. Amounts of -5 against 0 pick the mm link with a fee of 0.
    // The chosen amount becomes coupon_fee.
    for (const Row& row : rows) {
        PrivilegeResult result;
        result.coupon_click_url = u"plain";
        result.coupon_amount = row.plainAmount;
        result.mm_coupon_click_url = row.mmLink;
        result.mm_coupon_amount = row.mmAmount;
        ChooseLink(result);
        EXPECT_EQ(result.click_url, row.chosen) << row.plainAmount << " vs " << row.mmAmount;
        EXPECT_EQ(result.coupon_fee, row.fee) << row.plainAmount << " vs " << row.mmAmount;
    }
}

}  // namespace
