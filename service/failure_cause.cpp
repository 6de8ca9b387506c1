#include "service/failure_cause.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kRefused = 1;
constexpr int32_t kNoAnswer = 2;
constexpr int32_t kUnreadable = 3;
constexpr int32_t kTooMany = 4;
constexpr int32_t kSessionRefused = 5;

struct CauseRow {
    FailureCause cause;
    int32_t code;
    // Error codes of the service that mean this cause, in its error texts; none for causes
    // the client finds out itself.
    std::u16string_view serviceCodes[2];
    const char16_t* message;    // ApiStatus::message of a refusal for this cause
    const char16_t* shortText;  // what a button says
};

// In the order the error codes are searched: the session first (it is refreshed and asked
// again), and an item outside every promotion before a refused slot, since a text with both
// means that nothing can be promoted.
constexpr CauseRow kCauses[] = {
    {FailureCause::SessionRefused,
     kSessionRefused,
     {u"invalid-sessionkey", u"session-is-blank"},
     u"转链失败，授权无效，请管理员重新授权",
     u"授权已失效"},
    {FailureCause::NotInPromotion,
     kRefused,
     {u"item-not-exist"},
     u"该商品没有参加活动",
     u"商品未参加推广"},
    {FailureCause::SlotRefused,
     kRefused,
     {u"pid-not-correct"},
     u"转链失败，推广位PID和授权不一致，请管理员检查PID",
     u"推广位不可用"},
    {FailureCause::TooManyRequests,
     kTooMany,
     {u"too-many-requests"},
     u"转链失败，请求过于频繁，请稍后再试",
     u"请求过于频繁"},
    {FailureCause::NoConnection, kNoAnswer, {}, nullptr, u"无法连接服务器"},
    {FailureCause::Unreadable, kUnreadable, {}, nullptr, u"数据无法识别"},
};

bool Contains(std::u16string_view text, std::u16string_view code) {
    return !code.empty() && text.find(code) != std::u16string_view::npos;
}

bool Names(const CauseRow& row, std::u16string_view serviceText) {
    return std::any_of(
        std::begin(row.serviceCodes), std::end(row.serviceCodes),
        [serviceText](std::u16string_view code) { return Contains(serviceText, code); });
}

const CauseRow* RowOf(FailureCause cause) {
    const auto row = std::find_if(std::begin(kCauses), std::end(kCauses),
                                  [cause](const CauseRow& r) { return r.cause == cause; });
    return row == std::end(kCauses) ? nullptr : row;
}

ApiStatus StatusOf(const CauseRow& row, std::u16string_view serviceText) {
    return {row.code, row.message, kRefusalDetailPrefix + std::u16string(serviceText)};
}

bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

ApiStatus RefusalStatus(std::u16string_view serviceText) {
    for (const CauseRow& row : kCauses) {
        if (Names(row, serviceText)) return StatusOf(row, serviceText);
    }
    return {kRefused, {}, kRefusalDetailPrefix + std::u16string(serviceText)};
}

ApiStatus TooManyRequestsStatus() {
    return {kTooMany, RowOf(FailureCause::TooManyRequests)->message, {}};
}

FailureCause CauseOf(const ApiStatus& status) {
    if (status.code == 0) return FailureCause::None;
    const std::u16string serviceText = ServiceText(status);
    for (const CauseRow& row : kCauses) {
        if (row.code != status.code) continue;
        // Refusals share their code: the service's error code tells them apart.
        if (row.code == kRefused && !Names(row, serviceText)) continue;
        return row.cause;
    }
    return FailureCause::Other;
}

std::u16string ServiceText(const ApiStatus& status) {
    const std::u16string_view prefix = kRefusalDetailPrefix;
    if (status.detail.compare(0, prefix.size(), prefix) != 0) return {};
    return status.detail.substr(prefix.size());
}

std::u16string ShortCauseText(const ApiStatus& status, std::size_t maxUnits) {
    const FailureCause cause = CauseOf(status);
    if (const CauseRow* row = RowOf(cause)) return row->shortText;
    std::u16string text = ServiceText(status);
    if (text.empty()) text = status.message;
    if (text.empty()) return u"转链失败";
    if (text.size() <= maxUnits) return text;
    std::size_t cut = maxUnits > 0 ? maxUnits - 1 : 0;
    if (cut > 0 && IsLowSurrogate(text[cut])) --cut;
    return text.substr(0, cut) + u"…";
}

std::u16string FullCauseText(const ApiStatus& status) {
    const std::u16string serviceText = ServiceText(status);
    if (status.message.empty()) return serviceText;
    if (serviceText.empty()) return status.message;
    return status.message + u"\n" + status.detail;
}
