/*
 * Fetches one item's catalogue data. GetItemInfo signs the item id and posts it with the app key
 * and token. It hands the raw answer to ReadItemInfoAnswer, which checks the status and the
 * "item_info" object. FillItem then copies each recognised member into the caller's ItemInfo.
 */
#include "service/item_info.h"

#include "service/account_state.h"
#include "service/internal/api_request.h"
#include "service/json_reader.h"
#include "service/text_utils.h"

namespace {

// The usable test for PostToApiBases: any status but 200 from the primary base sends the request
// to the fallback.
bool IsHttpOk(const HttpResponse& response) { return response.status == 200; }

void ReadString(const rapidjson::Value& info, const char* name, std::u16string& field) {
    auto it = info.FindMember(name);
    if (it != info.MemberEnd() && it->value.IsString()) {
        field = StringText(it->value);
    }
}

void FillItem(const rapidjson::Value& info, ItemInfo& item) {
    ReadString(info, "item_url", item.item_url);
    ReadString(info, "title", item.title);
    ReadString(info, "pict_url", item.pict_url);
    auto userType = info.FindMember("user_type");
    if (userType != info.MemberEnd() && userType->value.IsInt()) {
        // 0 becomes 1 and every other integer becomes 2; a non-integer leaves the field as it was.
        item.user_type = userType->value.GetInt() == 0 ? 1 : 2;
    }
    // The price travels as text; a JSON number here is not the service's format.
    auto price = info.FindMember("zk_final_price");
    if (price != info.MemberEnd() && price->value.IsString()) {
        std::optional<float> value = LeadingFloat(
            std::string_view(price->value.GetString(), price->value.GetStringLength()));
        // A text that starts without digits, such as "abc", reads as 0 and is stored. Only a
        // number beyond single precision leaves the old price.
        if (value) item.zk_final_price = *value;
    }
    auto sellerId = info.FindMember("seller_id");
    if (sellerId != info.MemberEnd() && sellerId->value.IsInt64()) {
        item.seller_id = sellerId->value.GetInt64();
    }
}

}  // namespace

ApiStatus GetItemInfo(int64_t itemId, ItemInfo& item) {
    // Copied to long long so the value matches the %lld in both formats.
    long long id = itemId;
    std::u16string sign = Md5Hex(FormatText(u"velo:%lld", id));
    std::u16string body =
        FormatText(u"appkey=%s&token=%s&sign=%s&item_id=%lld", kAppKey, ApiToken(), sign, id);
    HttpResponse response;
    if (!PostToApiBases(u"/get-item-info", body, IsHttpOk, response)) {
        return {2, u"无法连接API服务器", {}};
    }
    return ReadItemInfoAnswer(response.raw_body, item);
}

ApiStatus ReadItemInfoAnswer(const std::string& body, ItemInfo& item) {
    rapidjson::Document answer;
    if (std::optional<int32_t> status = ParseAnswerStatus(body, answer)) {
        auto info = answer.FindMember("item_info");
        if (info != answer.MemberEnd() && info->value.IsObject()) {
            // An item_info object with a status other than 200 reports this fixed message, not the
            // answer's msg.
            if (*status != 200) return {1, u"获取商品信息失败,status error", {}};
            FillItem(info->value, item);
            return {0, u"获取商品信息", {}};
        }
    }
    // Reached on unparsable text, on a missing integer status, or on a missing item_info object.
    // The message part is empty when there is no string msg.
    return {1, u"获取商品信息失败，" + AnswerMessage(answer), {}};
}
