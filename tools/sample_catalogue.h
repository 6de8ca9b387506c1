#pragma once
// The few items the stand-in affiliate service knows, with the shapes of answer the real
// service gives: rates as text, as a fraction and as an integer; one, two or no coupons.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SampleItem {
    int64_t id;
    std::string title;
    std::string price;        // yuan, as text
    std::string originPrice;  // before the shop's discount
    int userType;             // 0 Taobao, 1 Tmall
    int64_t sellerId;
    std::string rateJson;  // max_commission_rate exactly as it is sent (a JSON value)
    std::string couponInfo;
    std::string mmCouponInfo;
    bool hasMmLink;
};

const std::vector<SampleItem>& SampleItems();
// The items of the sample search and shop pages, from kFirstListItem on: prices, coupons (or
// none) and rates of many shapes, one Tmall item in three.
inline constexpr int64_t kFirstListItem = 530000000001;
const std::vector<SampleItem>& ListItems();
// Null when the catalogue has no such item (among both lists).
const SampleItem* FindSampleItem(int64_t id);
// A whole decimal text as an item id; nothing for anything else.
std::optional<int64_t> ParseItemId(const std::string& text);
