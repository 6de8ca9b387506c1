#include "ui/item_lookup.h"

#include "service/item_info.h"
#include "service/link_conversion.h"

ItemPageScript LookUpItem(const ItemLookup& lookup) {
    ItemPageFacts facts;
    facts.conversion =
        ConvertLink(lookup.itemId, lookup.pid, facts.privilege, facts.maxCommissionRate);
    ItemInfo item;
    if (GetItemInfo(lookup.itemId, item).code == 0) facts.finalPrice = item.zk_final_price;
    return {lookup.browserId, lookup.serial,
            BuildItemPageScript(facts, lookup.pageUrl, lookup.pid, lookup.placement)};
}
