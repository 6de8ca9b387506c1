#pragma once
// The script that puts the coupon and commission buttons into an item page, built from the
// service's answers. Pure functions: the page and the service are the caller's business.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/api_status.h"
#include "service/link_conversion.h"

// What the service said about one item: the conversion with its rate, and the final price
// (nothing when the item lookup failed or gave no usable price).
struct ItemPageFacts {
    ApiStatus conversion;
    PrivilegeResult privilege;
    float maxCommissionRate = 0;      // percent
    std::optional<float> finalPrice;  // yuan
};

// How the page script places the buttons.
struct ItemPagePlacement {
    std::u16string imageBase;  // scheme and host of the button images
    // How long the page waits for its price block before the buttons go into a card.
    int anchorWaitMs = 15000;
};

// The item identifier of an item page: its "id" parameter read as a decimal number (leading
// blanks and a sign allowed, digits up to the first other character, none gives 0). Nothing
// when the address has no "id" value.
std::optional<int64_t> ItemIdOfUrl(std::u16string_view url);

// (price - coupon) x rate / 100 in single precision, with two decimals.
std::u16string CommissionText(float finalPrice, int32_t couponFee, float maxCommissionRate);

// The price when the service gave a usable one: a finite number above 0.
std::optional<float> KnownPrice(const ItemPageFacts& facts);
// The commission in yuan, as CommissionText computes it; nothing when the conversion failed,
// the price is unknown or the coupon is worth more than it.
std::optional<float> Commission(const ItemPageFacts& facts);

// What the commission button says: "佣金10.23元"; "佣金未知" when the price is unknown (or the
// coupon is worth more than it); why, in a few words, when the conversion failed.
std::u16string CommissionButtonText(const ItemPageFacts& facts);

// What the commission and coupon buttons say when clicked without a link to go to.
std::u16string NoLinkMessage(const ApiStatus& conversion);

// The buttons' HTML: the coupon button only with a coupon of 1 yuan or more, the second
// commission image when the address carries the promotion slot. Both buttons go to the
// converted link; without a usable link a click shows NoLinkMessage in an alert. Every outside
// text is escaped for the attribute or the element it lands in.
std::u16string BuildButtonBlock(const ItemPageFacts& facts, std::u16string_view pageUrl,
                                std::u16string_view pid, std::u16string_view imageBase);

// The script for the page at `pageUrl`: the page's placement script called with the button
// block, which it keeps after the price block (or in a card when the page has none).
std::u16string BuildItemPageScript(const ItemPageFacts& facts, std::u16string_view pageUrl,
                                   std::u16string_view pid, const ItemPagePlacement& placement);
