#pragma once
// The item-page lookups of every tab, kept on the UI thread: at most one lookup per browser
// runs at a time, a newer request waits in its place (the latest wins), and an answer reaches
// the page only while that page is still the one it was asked for.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ui/item_lookup.h"
#include "ui/item_page_view.h"

// Starts the lookup away from the UI thread; its answer must come back through
// CItemPageRequests::Finish on the UI thread, exactly once.
using ItemLookupStarter = std::function<void(ItemLookup)>;

class CItemPageRequests {
public:
    CItemPageRequests(IItemPageView& view, ItemLookupStarter start, ItemPagePlacement placement);

    // Asks about the item of the page the browser shows; nothing (false) when its address has
    // no item id. `pid` is the promotion slot to convert for.
    bool Request(int browserId, const std::u16string& pageUrl, const std::u16string& pid);
    // The browser's page is going away (a new load started, the tab closed): an answer on
    // its way is dropped when it comes.
    void Drop(int browserId);
    // An answer has come back.
    void Finish(const ItemPageAnswer& answer);

private:
    struct Browser {
        uint64_t running = 0;  // serial of the lookup under way, 0 when none
        uint64_t wanted = 0;   // serial whose answer goes into the page, 0 when none
        std::optional<ItemLookup> waiting;
    };

    void Start(Browser& browser, ItemLookup lookup);

    IItemPageView& view_;
    ItemLookupStarter start_;
    ItemPagePlacement placement_;
    uint64_t lastSerial_ = 0;
    std::map<int, Browser> browsers_;
};
