/*
 * Runs the blocking service calls for one item lookup and turns their results into the page's
 * script and a history row. LookUpItem gathers the facts, and LookupRecord keeps what the history
 * stores of them.
 */
#include "ui/item_lookup.h"

#include "platform/clock.h"
#include "service/link_conversion.h"
#include "ui/script_text.h"

ItemPageAnswer LookUpItem(const ItemLookup& lookup) {
    ItemPageFacts facts;
    // ConvertLink fills the privilege and the maximum commission rate itself. Its status is kept
    // so that the buttons and the history can explain a failure.
    facts.conversion =
        ConvertLink(lookup.itemId, lookup.pid, facts.privilege, facts.maxCommissionRate);
    ItemInfo item;
    // When the item lookup fails, finalPrice stays empty, so KnownPrice and Commission give
    // nothing.
    if (GetItemInfo(lookup.itemId, item).code == 0) facts.finalPrice = item.zk_final_price;
    return {lookup.browserId, lookup.serial,
            BuildItemPageScript(facts, lookup.pageUrl, lookup.pid, lookup.placement),
            LookupRecord(lookup, facts, item, UnixTimeMs())};
}

HistoryRow LookupRecord(const ItemLookup& lookup, const ItemPageFacts& facts, const ItemInfo& item,
                        int64_t timeMs) {
    HistoryRow row;
    row.timeMs = timeMs;
    row.itemId = lookup.itemId;
    row.title = item.title;
    row.pictureUrl = item.pict_url;
    row.price = KnownPrice(facts);
    row.commissionRate = facts.maxCommissionRate;
    row.commission = Commission(facts);
    row.pid = lookup.pid;
    row.pageUrl = lookup.pageUrl;
    // The row holds either a web link with its coupon or, when there is none, the reason the
    // buttons would give.
    if (IsWebLink(facts.privilege.click_url)) {
        row.link = facts.privilege.click_url;
        row.coupon = facts.privilege.coupon_fee;
    } else {
        row.outcome = NoLinkMessage(facts.conversion);
    }
    return row;
}
