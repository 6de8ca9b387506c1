// The affiliate service's three answers. The first byte picks the answer kind, the rest is
// the body. A failed answer must leave every output as it was; a success must say so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/item_info.h"
#include "service/link_conversion.h"
#include "service/session_query.h"

namespace {

void Require(bool property) {
    if (!property) std::abort();
}

// Every field starts with a non-default value, so a failing read that wrote any of them breaks the
// equality check.
void ItemAnswer(const std::string& body) {
    const ItemInfo before{u"old title", u"old pict", u"old url", 1.5f, 9, 99};
    ItemInfo item = before;
    ApiStatus status = ReadItemInfoAnswer(body, item);
    // This reader may return only 0 or 1; any other code aborts even on success.
    Require(status.code == 0 || status.code == 1);
    if (status.code != 0) {
        Require(item.title == before.title && item.pict_url == before.pict_url &&
                item.item_url == before.item_url && item.zk_final_price == before.zk_final_price &&
                item.user_type == before.user_type && item.seller_id == before.seller_id);
    }
}

void PrivilegeAnswer(const std::string& body) {
    const PrivilegeResult before{u"click", 3, u"coupon", 3, u"mm", 2};
    PrivilegeResult result = before;
    // The rate starts at 7.5 so that a failed read that touched it is caught. An untouched float
    // compares exactly equal.
    float rate = 7.5f;
    ApiStatus status = ReadPrivilegeAnswer(body, result, rate);
    if (status.code != 0) {
        // Here codes 3 and 5 also count as failures, unlike the item reader.
        Require(status.code == 1 || status.code == 3 || status.code == 5);
        Require(result.click_url == before.click_url && result.coupon_fee == before.coupon_fee &&
                result.coupon_click_url == before.coupon_click_url &&
                result.coupon_amount == before.coupon_amount &&
                result.mm_coupon_click_url == before.mm_coupon_click_url &&
                result.mm_coupon_amount == before.mm_coupon_amount && rate == 7.5f);
    } else {
        // The chosen link is always one of the two the answer gave.
        Require(result.click_url == result.coupon_click_url ||
                result.click_url == result.mm_coupon_click_url);
    }
}

void SessionAnswer(const std::string& body) {
    // Each output starts with its own marker value, such as 42 for the member id, so any write by
    // a failing read is caught.
    std::u16string key = u"k", userId = u"u", nick = u"n", expires = u"e";
    int64_t memberId = 42;
    ApiStatus status = ReadSessionAnswer(body, key, userId, nick, expires, memberId);
    if (status.code != 0) {
        Require(status.code == 1 || status.code == 3);
        Require(key == u"k" && userId == u"u" && nick == u"n" && expires == u"e" && memberId == 42);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is needed to choose the answer kind, so empty input does nothing.
    if (size == 0) return 0;
    // The body is everything after that byte and may be empty.
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder of 3 spreads the 256 byte values over the three readers: 0x07 gives 1
    // (privilege), and 0xFF gives 0 (item).
    switch (data[0] % 3) {
        case 0:
            ItemAnswer(body);
            break;
        case 1:
            PrivilegeAnswer(body);
            break;
        default:
            SessionAnswer(body);
    }
    return 0;
}
