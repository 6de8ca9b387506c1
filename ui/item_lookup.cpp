#include "ui/item_lookup.h"

#include "service/item_info.h"
#include "service/link_conversion.h"
#include "ui/item_page_script.h"

ItemPageScript LookUpItem(const ItemLookup& lookup) {
    ItemPageFacts facts;
    facts.conversion =
        ConvertLink(lookup.itemId, lookup.pid, facts.privilege, facts.maxCommissionRate);
    // A failed lookup leaves the price at 0, which the commission then shows.
    ItemInfo item;
    GetItemInfo(lookup.itemId, item);
    facts.finalPrice = item.zk_final_price;
    return {lookup.browserId, lookup.serial,
            BuildItemPageScript(facts, lookup.pageUrl, lookup.pid, lookup.imageBase)};
}
