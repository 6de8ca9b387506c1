#pragma once
// Asking the affiliate service about the item of one page: the job a worker thread runs
// for the window. Free of windows and of the engine.
#include <cstdint>
#include <string>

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

// The finished script for the page the lookup was made for.
struct ItemPageScript {
    int browserId = 0;
    uint64_t serial = 0;
    std::u16string script;
};

// Converts the link (with its one session refresh and retry), reads the item's price and
// builds the page's script. Blocks for the service's round trips: never on the UI thread.
ItemPageScript LookUpItem(const ItemLookup& lookup);
