#pragma once
// Link conversion ("转链"): the user's affiliate link for an item, with the better coupon
// and the maximum commission rate.
#include <cstdint>
#include <string>
#include <string_view>

#include "service/api_status.h"

// Written only by a successful conversion; every other outcome leaves it as it was.
struct PrivilegeResult {
    std::u16string click_url;  // the chosen link, the one the page buttons point to
    int32_t coupon_fee = 0;    // whole yuan off with the chosen link
    std::u16string coupon_click_url;
    int32_t coupon_amount = 0;
    std::u16string mm_coupon_click_url;
    int32_t mm_coupon_amount = 0;
};

// One signed request with the primary/fallback rule. `maxCommissionRate` (percent) is set
// to 0 first and receives the service's rate on success.
ApiStatus GetPrivilege(int64_t itemId, std::u16string_view pid, PrivilegeResult& result,
                       float& maxCommissionRate);

// The service's answer body (UTF-8): on success (code 0) the result and the rate are
// written; any other outcome leaves both as they were.
ApiStatus ReadPrivilegeAnswer(const std::string& body, PrivilegeResult& result,
                              float& maxCommissionRate);

// GetPrivilege; when the service rejects the session (code 5), one session refresh and one
// more GetPrivilege, whose status is returned.
ApiStatus ConvertLink(int64_t itemId, std::u16string_view pid, PrivilegeResult& result,
                      float& maxCommissionRate);

// The discount Y of the first "满X元减Y元" in a coupon description ("满99.00元减10.00元"
// gives 10); `amount` keeps its value when there is none.
void ParseCouponAmount(std::u16string_view couponInfo, int32_t& amount);

// The mm link when it exists and its coupon is strictly larger, else the plain one.
void ChooseLink(PrivilegeResult& result);
