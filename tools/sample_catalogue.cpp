/*
 * Holds two fixed item lists and looks items up across them by id. Each list is built once, on
 * first use, as a function-local static. SampleItems is written out by hand. ListItems generates
 * its items from the position n with modular arithmetic, so every run yields the same prices,
 * coupons and rates. ParseItemId turns query text into the id that FindSampleItem searches for.
 */
#include "tools/sample_catalogue.h"

#include <charconv>
#include <iterator>

const std::vector<SampleItem>& SampleItems() {
    static const std::vector<SampleItem> kItems = {
        {520000000001, "纯棉短袖T恤男夏季宽松上衣", "59.90", "79.00", 0, 1000001, "\"20.50\"",
         "满59元减10元", "满99元减5元", true},
        {520000000002, "进口全脂纯牛奶250ml*24盒", "89.00", "99.00", 1, 2000002, "12.5",
         "满89.00元减15.00元", "", false},
        {520000000003, "手机支架桌面懒人支架", "9.90", "15.90", 0, 3000003, "5", "", "", true},
        {520000000004, "316不锈钢保温杯大容量", "128.00", "168.00", 1, 4000004, "\"30\"",
         "满100元减20元", "满100元减30元", true},
    };
    return kItems;
}

const std::vector<SampleItem>& ListItems() {
    static const std::vector<SampleItem> kItems = [] {
        constexpr int kCount = 160;
        const char* goods[] = {"纯棉短袖T恤",  "冰丝阔腿裤", "轻便跑步鞋", "双肩电脑包",
                               "无线蓝牙耳机", "陶瓷马克杯", "全棉四件套", "防晒冰袖",
                               "儿童保温杯",   "厨房置物架", "护眼台灯",   "真皮钱包"};
        std::vector<SampleItem> items;
        for (int n = 1; n <= kCount; ++n) {
            // Gives 9 to 198 yuan; for n = 1 it is 9 + 37 = 46.
            const int yuan = 9 + (n * 37) % 190;
            const int fen = (n * 13) % 100;
            // A fen below 10 gets a leading zero, so 5 becomes ".05"; for n = 1, fen is 13 and the
            // price is "46.13".
            const std::string price =
                std::to_string(yuan) + (fen < 10 ? ".0" : ".") + std::to_string(fen);
            // Every fourth item has no coupon; the others 5, 10 or 15 yuan off.
            const int coupon = n % 4 == 0 ? 0 : 5 * (1 + n % 3);
            // A coupon that is not below the price yields no coupon text. For n = 1 the coupon is
            // 10 and the yuan is 46, so the text names 46 and 10.
            const std::string couponInfo =
                coupon > 0 && coupon < yuan
                    ? "满" + std::to_string(yuan) + "元减" + std::to_string(coupon) + "元"
                    : "";
            // Always a quoted JSON string; for n = 1 it is 3 + 1 = 4 with ".50" because n is odd,
            // giving "\"4.50\"".
            const std::string rate =
                "\"" + std::to_string(3 + n % 18) + (n % 2 ? ".50" : ".00") + "\"";
            // For n = 1 the id is kFirstListItem, the title uses the second goods name, the
            // original price is "66.00", the item is Taobao (only multiples of 3 are Tmall) and
            // the seller is 5000001.
            items.push_back({kFirstListItem + n - 1,
                             std::string(goods[n % std::size(goods)]) + " 样例" + std::to_string(n),
                             price, std::to_string(yuan + 20) + ".00", n % 3 == 0 ? 1 : 0,
                             5000000 + n, rate, couponInfo, "", false});
        }
        return items;
    }();
    return kItems;
}

const SampleItem* FindSampleItem(int64_t id) {
    // The hand-written list is searched first, so it would win if both lists held the same id.
    for (const auto* items : {&SampleItems(), &ListItems()}) {
        for (const SampleItem& item : *items) {
            if (item.id == id) return &item;
        }
    }
    return nullptr;
}

std::optional<int64_t> ParseItemId(const std::string& text) {
    int64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // Rejects empty text, signs other than a leading minus, spaces, trailing characters and values
    // outside int64_t; "12a" gives nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}
