/*
 * Converts an item into the user's affiliate link. GetPrivilege signs the item id with the stored
 * session key and pid and posts through the primary/fallback pair. ReadPrivilegeAnswer then
 * demands status 200, a "data" object and a readable rate. After that, FillResult copies both
 * links, parses both coupon amounts and lets ChooseLink pick one. ConvertLink adds a single
 * session refresh and retry when the outcome is code 5.
 */
#include "service/link_conversion.h"

#include <charconv>
#include <limits>
#include <regex>

#include "platform/diag.h"
#include "platform/regex_text.h"
#include "service/account_state.h"
#include "service/failure_cause.h"
#include "service/internal/api_request.h"
#include "service/json_reader.h"
#include "service/session_query.h"
#include "service/text_utils.h"

namespace {

// Coupon descriptions are a few dozen characters. std::regex recurses per character, so a
// hostile text of many thousands would exhaust the stack; such a text is not searched.
constexpr std::size_t kMaxCouponInfoLength = 1000;

// HTTP status for too many requests. It is tested only after PostToApiBases returns.
constexpr int32_t kTooManyRequests = 429;

bool CarriesStatus(const HttpResponse& response) {
    // A 200 whose body lacks the text "status" anywhere also sends the request to the fallback
    // base.
    return response.status == 200 && response.body.find("status") != std::string::npos;
}

// Leading digits as the C library reads them, held at the 32-bit limit.
int32_t DigitsValue(const std::string& digits) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // For example "99999999999" gives 2147483647; digits within range give their own value.
    if (error == std::errc::result_out_of_range) return std::numeric_limits<int32_t>::max();
    return value;
}

void FillResult(const rapidjson::Value& data, float rate, PrivilegeResult& result,
                float& maxCommissionRate) {
    // The rate is set first, then the links and amounts. ChooseLink must run last, after both
    // amounts are parsed.
    maxCommissionRate = rate;
    result.coupon_click_url = ReadText(data, "coupon_click_url");
    result.mm_coupon_click_url = ReadText(data, "mm_coupon_click_url");
    ParseCouponAmount(ReadText(data, "coupon_info"), result.coupon_amount);
    ParseCouponAmount(ReadText(data, "mm_coupon_info"), result.mm_coupon_amount);
    ChooseLink(result);
}

}  // namespace

void ParseCouponAmount(std::u16string_view couponInfo, int32_t& amount) {
    // An empty or oversized description leaves `amount` unchanged, as does a text without a match.
    if (couponInfo.empty() || couponInfo.size() > kMaxCouponInfoLength) return;
    static const std::wregex kPattern(LR"(满(\d+)[.\d]*元减(\d+)[.\d]*元)", std::regex::ECMAScript);
    std::wstring text = ToRegexText(couponInfo);
    std::wsmatch match;
    if (!std::regex_search(text, match, kPattern)) return;
    std::wstring discount = match.str(2);
    // Group 2 holds only the integer digits before any fraction, so "减10.50元" gives 10.
    amount = DigitsValue(std::string(discount.begin(), discount.end()));
}

void ChooseLink(PrivilegeResult& result) {
    // Equal amounts keep the plain link: mm 10 against plain 10 picks coupon_click_url, while mm
    // 15 with a non-empty mm URL wins.
    if (result.mm_coupon_click_url.empty() || result.mm_coupon_amount <= result.coupon_amount) {
        result.click_url = result.coupon_click_url;
        result.coupon_fee = result.coupon_amount;
    } else {
        result.click_url = result.mm_coupon_click_url;
        result.coupon_fee = result.mm_coupon_amount;
    }
}

ApiStatus GetPrivilege(int64_t itemId, std::u16string_view pid, PrivilegeResult& result,
                       float& maxCommissionRate) {
    // Zeroed before any request, so every failure path reports a rate of 0.
    maxCommissionRate = 0;
    long long id = itemId;
    // Read once so that the signature and the body carry the same key even if a refresh stores
    // another one meanwhile.
    std::u16string sessionKey = SessionKey();
    std::u16string sign = Md5Hex(FormatText(u"velo:%lld&%s&%s", id, sessionKey, pid));
    std::u16string body =
        FormatText(u"appkey=%s&token=%s&sign=%s&itemid=%lld&session_key=%s&pid=%s", kAppKey,
                   ApiToken(), sign, id, sessionKey, pid);
    HttpResponse response;
    if (!PostToApiBases(u"/get-privilege", body, CarriesStatus, response)) {
        return {2, u"转链失败，无法连接API服务器", {}};
    }
    DiagPrint("%s\n", response.body.c_str());
    // A 429 from the primary fails CarriesStatus and goes on to the fallback, so only the
    // fallback's 429 reaches this test.
    if (response.status == kTooManyRequests) return TooManyRequestsStatus();
    return ReadPrivilegeAnswer(response.raw_body, result, maxCommissionRate);
}

ApiStatus ReadPrivilegeAnswer(const std::string& body, PrivilegeResult& result,
                              float& maxCommissionRate) {
    rapidjson::Document answer;
    std::optional<int32_t> status = ParseAnswerStatus(body, answer);
    if (!status) return {3, u"转链失败，解析数据错误", {}};

    auto data = answer.FindMember("data");
    if (*status == 200 && data != answer.MemberEnd() && data->value.IsObject()) {
        // A success without a rate, or with one that is no finite number, would show a
        // commission of 0 or "nan": such an answer says nothing the user can rely on.
        std::optional<float> rate = ReadNumber(data->value, "max_commission_rate");
        if (!rate) return {3, u"转链失败，解析数据错误", {}};
        FillResult(data->value, *rate, result, maxCommissionRate);
        return {0, u"转链成功", {}};
    }
    // Covers non-200 statuses and a 200 without a data object. RefusalStatus turns the answer's
    // msg into the outcome.
    return RefusalStatus(AnswerMessage(answer));
}

ApiStatus ConvertLink(int64_t itemId, std::u16string_view pid, PrivilegeResult& result,
                      float& maxCommissionRate) {
    ApiStatus status = GetPrivilege(itemId, pid, result, maxCommissionRate);
    // Only code 5 leads to a retry; any other outcome, success included, is returned as it is.
    if (status.code != 5) return status;
    // The retry runs even when RefreshSession skipped its query for this tick. It then reads
    // whatever session is stored at that moment.
    RefreshSession();
    return GetPrivilege(itemId, pid, result, maxCommissionRate);
}
