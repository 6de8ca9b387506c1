#include "tools/sample_catalogue.h"

#include <charconv>

const std::vector<SampleItem>& SampleItems() {
    static const std::vector<SampleItem> kItems = {
        {520000000001, "纯棉短袖T恤男夏季宽松上衣", "59.90", "79.00", 0, 1000001, "\"20.50\"",
         "满59元减10元", "满99元减5元", true},
        {520000000002, "进口全脂纯牛奶250ml*24盒", "89.00", "99.00", 1, 2000002, "12.5",
         "满89.00元减15.00元", "", false},
        {520000000003, "手机支架桌面懒人支架", "9.90", "15.90", 0, 3000003, "5", "", "", true},
        {520000000004, "316不锈钢保温杯大容量", "128.00", "168.00", 1, 4000004, "\"30\"", "满100元减20元",
         "满100元减30元", true},
    };
    return kItems;
}

const SampleItem* FindSampleItem(int64_t id) {
    for (const SampleItem& item : SampleItems()) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

std::optional<int64_t> ParseItemId(const std::string& text) {
    int64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}
