/*
 * Turns one list-page conversion into what the rest of the list code uses. ConversionAnswer packs
 * the service's status and privilege into a CachedConversion, and MayCache decides whether the
 * store may keep it. ListItemRecord rebuilds a HistoryRow from that answer and its card through
 * LookupRecord, and BadgeOf derives the card's badge from the row. The answer supplies link,
 * coupon and rate, while the card supplies title and price, so one answer gives different badges
 * on cards showing different prices.
 */
#include "ui/list_answer.h"

#include "service/failure_cause.h"
#include "service/item_info.h"
#include "service/text_utils.h"
#include "ui/item_lookup.h"
#include "ui/item_page_script.h"
#include "ui/promotion_text.h"
#include "ui/script_text.h"

namespace {

constexpr char16_t kNoLinkText[] = u"无推广链接";
constexpr char16_t kUnknownCommission[] = u"佣金未知";
constexpr char16_t kWhatClicksDo[] = u"单击：在新标签页打开推广链接；右键：复制推广文案";

ApiStatus StatusOf(const CachedConversion& answer) {
    return {answer.code, answer.message, answer.detail};
}

// Rebuilds item-page facts from a stored answer so that LookupRecord treats a list conversion like
// an item-page one; the final price is set only when the card showed one.
ItemPageFacts FactsOf(const CachedConversion& answer, const ListCard& card) {
    ItemPageFacts facts;
    facts.conversion = StatusOf(answer);
    facts.privilege.click_url = answer.link;
    facts.privilege.coupon_fee = answer.coupon;
    facts.maxCommissionRate = static_cast<float>(answer.rate);
    if (card.price) facts.finalPrice = static_cast<float>(*card.price);
    return facts;
}

// Two decimals, e.g. 10.234 gives "10.23"; it also formats the rate percentage.
std::u16string Yuan(double amount) { return FormatText(u"%.2f", amount); }

}  // namespace

CachedConversion ConversionAnswer(int64_t itemId, const std::u16string& pid,
                                  const ApiStatus& status, const PrivilegeResult& privilege,
                                  float maxCommissionRate, int64_t timeMs) {
    CachedConversion answer;
    answer.itemId = itemId;
    answer.pid = pid;
    answer.timeMs = timeMs;
    answer.code = status.code;
    answer.message = status.message;
    answer.detail = status.detail;
    // Link, coupon and rate are copied only for a zero code, so a failed answer keeps them at
    // their defaults.
    if (status.code == 0) {
        answer.link = privilege.click_url;
        answer.coupon = privilege.coupon_fee;
        answer.rate = maxCommissionRate;
    }
    return answer;
}

bool MayCache(const CachedConversion& answer) {
    // A success is kept only with a web link, and of the failures only the not-in-promotion cause
    // is kept.
    if (answer.code == 0) return IsWebLink(answer.link);
    return CauseOf(StatusOf(answer)) == FailureCause::NotInPromotion;
}

HistoryRow ListItemRecord(const CachedConversion& answer, const ListCard& card,
                          const std::u16string& pageUrl) {
    ItemLookup lookup;
    lookup.itemId = card.itemId;
    lookup.pageUrl = pageUrl;
    lookup.pid = answer.pid;
    ItemInfo item;
    item.title = card.title;
    return LookupRecord(lookup, FactsOf(answer, card), item, answer.timeMs);
}

ListBadge BadgeOf(const CachedConversion& answer, const ListCard& card) {
    // The page URL is left empty because the badge reads only the record's link, rate, coupon,
    // commission and outcome.
    const HistoryRow item = ListItemRecord(answer, card, {});
    ListBadge badge;
    badge.itemId = card.itemId;
    if (!CanPromote(item)) {
        badge.failed = true;
        // A zero code that CanPromote still rejects has no usable link, so it gets the fixed
        // no-link text instead of a cause's short text.
        badge.text = answer.code == 0 ? kNoLinkText : ShortCauseText(StatusOf(answer));
        badge.tip = item.outcome;
        return badge;
    }
    const std::u16string rate = u"佣金比例" + Yuan(item.commissionRate) + u"%";
    // Coupons under 1 add nothing, e.g. 0.5 leaves both text and tip without a coupon part.
    if (item.coupon >= 1) {
        badge.text = u"券" + IntToText(item.coupon) + u" ";
        badge.tip = u"优惠券" + IntToText(item.coupon) + u"元，";
    }
    if (item.commission) {
        badge.text += u"佣约¥" + Yuan(*item.commission);
        badge.tip += rate + u"，佣金约¥" + Yuan(*item.commission) + u"（按商品卡片上的价格¥" +
                     Yuan(*item.price) + u"估算）";
    } else {
        badge.text += kUnknownCommission;
        badge.tip += rate + u"，商品卡片上没有可用的价格，佣金未知";
    }
    // Every tip of a promotable item ends with what the clicks do, on its own line.
    badge.tip += u"\n";
    badge.tip += kWhatClicksDo;
    return badge;
}
