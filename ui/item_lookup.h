#pragma once
// Asking the affiliate service about the item of one page: the job a worker thread runs
// for the window. Free of windows and of the engine.
#include <cstdint>
#include <string>

#include "service/item_info.h"
#include "store/history_row.h"
#include "ui/item_page_script.h"

// One question, tagged with the browser and the request serial its answer belongs to.
struct ItemLookup {
    int browserId = 0;
    uint64_t serial = 0;
    int64_t itemId = 0;
    std::u16string pageUrl;
    std::u16string pid;  // the promotion slot when the page asked
    ItemPagePlacement placement;
};

// The answer for the page the lookup was made for.
struct ItemPageAnswer {
    int browserId = 0;
    uint64_t serial = 0;
    std::u16string script;  // puts the buttons into the page
    HistoryRow item;        // what the lookup found, for the history and the promotion text
};

// Converts the link (with its one session refresh and retry), reads the item's price and
// builds the page's script. Blocks for the service's round trips: never on the UI thread.
ItemPageAnswer LookUpItem(const ItemLookup& lookup);

// What the history keeps of a finished lookup: the item's facts as the buttons show them, the
// link only when it is a web address, and when there is none the reason the buttons give.
HistoryRow LookupRecord(const ItemLookup& lookup, const ItemPageFacts& facts, const ItemInfo& item,
                        int64_t timeMs);
