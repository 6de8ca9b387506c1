#pragma once
// Catalogue data of one Taobao/Tmall item from the affiliate service.
#include <cstdint>
#include <string>

#include "service/api_status.h"

// Filled field by field: a field whose member is missing or of another type keeps its value.
struct ItemInfo {
    std::u16string title;
    std::u16string pict_url;  // the item's main picture
    std::u16string item_url;
    float zk_final_price = 0;  // yuan
    int32_t user_type = 0;     // 1 when the service says 0, else 2
    int64_t seller_id = 0;
};

// Asks the primary API base, then the fallback base when the first answer is not an HTTP
// 200. Blocks for up to two requests.
ApiStatus GetItemInfo(int64_t itemId, ItemInfo& item);

// The service's answer body (UTF-8) read into `item`, which only a success (code 0) touches.
ApiStatus ReadItemInfoAnswer(const std::string& body, ItemInfo& item);
