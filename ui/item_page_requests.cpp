/*
 * Keeps one Browser entry per tab while a lookup runs or waits. Request allocates a serial and
 * either starts the lookup or parks it, Finish matches the returning serial, shows it only if it
 * is still wanted and starts whatever waits, and Drop clears a tab's interest.
 */
#include "ui/item_page_requests.h"

#include <utility>

CItemPageRequests::CItemPageRequests(IItemPageView& view, ItemLookupStarter start,
                                     ItemPagePlacement placement)
    : view_(view), start_(std::move(start)), placement_(std::move(placement)) {}

bool CItemPageRequests::Request(int browserId, const std::u16string& pageUrl,
                                const std::u16string& pid) {
    std::optional<int64_t> itemId = ItemIdOfUrl(pageUrl);
    if (!itemId) return false;
    // Serials rise across all browsers and are never 0, so 0 can mean "none" in Browser.
    ItemLookup lookup{browserId, ++lastSerial_, *itemId, pageUrl, pid, placement_};
    Browser& browser = browsers_[browserId];
    browser.wanted = lookup.serial;
    // Example: while serial 1 runs, requests 2 and 3 arrive. Waiting holds only 3 and wanted is 3,
    // so answer 1 is not shown and 3 starts next.
    if (browser.running) {
        browser.waiting = std::move(lookup);
        return true;
    }
    Start(browser, std::move(lookup));
    return true;
}

void CItemPageRequests::Drop(int browserId) {
    auto it = browsers_.find(browserId);
    if (it == browsers_.end()) return;
    // A running lookup keeps its entry so that Finish can still match its serial. Clearing wanted
    // stops its answer from reaching the page.
    if (!it->second.running) {
        browsers_.erase(it);
        return;
    }
    it->second.wanted = 0;
    it->second.waiting.reset();
}

void CItemPageRequests::Finish(const ItemPageAnswer& answer) {
    auto it = browsers_.find(answer.browserId);
    // Answers whose serial is not the running one are ignored.
    if (it == browsers_.end() || it->second.running != answer.serial) return;
    Browser& browser = it->second;
    browser.running = 0;
    if (answer.serial == browser.wanted) {
        browser.wanted = 0;
        view_.ShowAnswer(answer);
    }
    if (browser.waiting) {
        ItemLookup next = std::move(*browser.waiting);
        browser.waiting.reset();
        Start(browser, std::move(next));
    } else {
        // The entry goes once nothing runs or waits.
        browsers_.erase(it);
    }
}

void CItemPageRequests::Start(Browser& browser, ItemLookup lookup) {
    // Running is set before the hand-over so that the returning answer matches it in Finish.
    browser.running = lookup.serial;
    start_(std::move(lookup));
}
