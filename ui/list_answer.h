#pragma once
// What one conversion of a list page means: the record the cache keeps, the badge of its card
// and the item the promotion text is made of. Pure functions.
#include <cstdint>
#include <string>

#include "service/api_status.h"
#include "service/link_conversion.h"
#include "store/cached_conversion.h"
#include "store/history_row.h"
#include "ui/list_page_report.h"

// The conversion's outcome as the list keeps it.
CachedConversion ConversionAnswer(int64_t itemId, const std::u16string& pid,
                                  const ApiStatus& status, const PrivilegeResult& privilege,
                                  float maxCommissionRate, int64_t timeMs);

// Whether a later look at the item may take this answer instead of asking again: one with a
// link, or the service's word that the item takes part in no promotion. What may be different
// in a moment (the service busy or out of reach, the session) is asked again.
bool MayCache(const CachedConversion& answer);

// The item as the promotion text and the history see it: the card's title and price, the
// answer's coupon, rate, commission and link (or why there is none).
HistoryRow ListItemRecord(const CachedConversion& answer, const ListCard& card,
                          const std::u16string& pageUrl);

struct ListBadge {
    int64_t itemId = 0;
    bool failed = false;  // no link: the text says why
    std::u16string text;  // "券10 佣约¥10.23"
    std::u16string tip;   // the whole of it, and what a click does
};

// The badge of the card: the coupon (when there is one of 1 yuan or more) and the commission
// the card's price gives, as an estimate ("佣约¥10.23", "佣金未知" without a usable price); the
// cause's short text when there is no link.
ListBadge BadgeOf(const CachedConversion& answer, const ListCard& card);
