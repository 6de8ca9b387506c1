/*
 * Schedules the conversions of each browser's list page. Begin numbers a page, Report records its
 * cards and asks the host's cache about new items, and Cached and Finish store answers and pass
 * them to Answered. Pump starts the best waiting items through the host's Convert. An entry the
 * cache cannot answer goes from Checking to Waiting, then Running, then Answered, and a slow-down
 * answer sends it back to Waiting. A refusal pauses the page until the host's Wake timer calls
 * Resume, after which one request runs at a time until a different answer arrives.
 */
#include "ui/list_requests.h"

#include <algorithm>

#include "service/api_status.h"
#include "service/failure_cause.h"

namespace {

bool AsksToSlowDown(const CachedConversion& answer) {
    return CauseOf(ApiStatus{answer.code, answer.message, answer.detail}) ==
           FailureCause::TooManyRequests;
}

}  // namespace

CListRequests::CListRequests(IListRequestsHost& host) : host_(host) {}

uint64_t CListRequests::Begin(int browserId, const std::u16string& pid) {
    // Replaces any earlier page of the browser whole; numbers start at 1, so 0 from PageOf means
    // no page.
    Page& page = pages_[browserId] = Page();
    page.number = ++lastPage_;
    page.pid = pid;
    return page.number;
}

void CListRequests::Report(int browserId, const std::vector<ListCard>& cards) {
    const auto found = pages_.find(browserId);
    if (found == pages_.end()) return;
    Page& page = found->second;
    // Every entry is first marked unshown, and those the report names again are marked back, so
    // items that left the page stay known but are never started.
    for (auto& [id, entry] : page.entries) entry.shown = false;
    std::vector<int64_t> fresh;
    size_t place = 0;
    for (const ListCard& card : cards) {
        auto [it, added] = page.entries.try_emplace(card.itemId);
        Entry& entry = it->second;
        if (added) fresh.push_back(card.itemId);
        // An item on two cards counts where it first stands, and in view on either.
        const bool again = entry.shown;
        entry.item.card.itemId = card.itemId;
        // A repeat card in the same report keeps the earlier price and title when its own are
        // missing.
        if (!again || card.price) entry.item.card.price = card.price;
        if (!again || !card.title.empty()) entry.item.card.title = card.title;
        entry.item.card.visible = card.visible || (again && entry.item.card.visible);
        // Places count distinct items in report order: cards A, B, A give A place 0 and B place 1.
        if (!again) entry.place = place++;
        entry.shown = true;
    }
    // Only items new to this page are looked up in the cache, and known ones keep their state.
    if (!fresh.empty()) host_.FindCached(browserId, page.number, page.pid, fresh);
    Pump(browserId, page);
}

void CListRequests::Drop(int browserId) { pages_.erase(browserId); }

CListRequests::Page* CListRequests::Current(int browserId, uint64_t page) {
    const auto found = pages_.find(browserId);
    return found == pages_.end() || found->second.number != page ? nullptr : &found->second;
}

void CListRequests::Cached(int browserId, uint64_t pageNumber, const std::vector<int64_t>& itemIds,
                           const std::vector<CachedConversion>& found) {
    Page* page = Current(browserId, pageNumber);
    if (!page) return;
    std::vector<int64_t> answered;
    for (int64_t id : itemIds) {
        const auto entry = page->entries.find(id);
        // Entries that are gone or have already moved on are skipped, so a late cache answer never
        // overrides them.
        if (entry == page->entries.end() || entry->second.state != State::Checking) continue;
        const auto known = std::find_if(found.begin(), found.end(),
                                        [id](const CachedConversion& a) { return a.itemId == id; });
        // An id with no cached answer is queued for the service.
        if (known == found.end()) {
            entry->second.state = State::Waiting;
            continue;
        }
        entry->second.state = State::Answered;
        entry->second.item.answer = *known;
        answered.push_back(id);
    }
    if (!answered.empty()) host_.Answered(browserId, answered);
    Pump(browserId, *page);
}

void CListRequests::Finish(int browserId, uint64_t pageNumber, const CachedConversion& answer) {
    Page* page = Current(browserId, pageNumber);
    if (!page) return;
    const auto found = page->entries.find(answer.itemId);
    if (found == page->entries.end() || found->second.state != State::Running) return;
    Entry& entry = found->second;
    --page->running;
    if (AsksToSlowDown(answer)) {
        entry.state = State::Waiting;
        // Only the first refusal of those sent before the pause makes it longer.
        if (entry.epoch == page->epoch) {
            ++page->epoch;
            page->paused = true;
            page->probing = true;
            host_.Wake(browserId, page->nextWaitMs);
            // Each counted refusal doubles the next wait until it reaches kLongestWaitMs.
            page->nextWaitMs = std::min(page->nextWaitMs * 2, kLongestWaitMs);
        }
        Pump(browserId, *page);
        return;
    }
    // Any other answer, failures included, ends probing and resets the wait to the first one.
    page->probing = false;
    page->nextWaitMs = kFirstWaitMs;
    entry.state = State::Answered;
    entry.item.answer = answer;
    host_.Answered(browserId, {answer.itemId});
    Pump(browserId, *page);
}

void CListRequests::Resume(int browserId) {
    const auto found = pages_.find(browserId);
    if (found == pages_.end() || !found->second.paused) return;
    found->second.paused = false;
    Pump(browserId, found->second);
}

CListRequests::Entry* CListRequests::Next(Page& page) {
    Entry* best = nullptr;
    for (auto& [id, entry] : page.entries) {
        // Items the last report did not show are never started.
        if (entry.state != State::Waiting || !entry.shown) continue;
        // Items in view come first, and among items equal in that, the earlier place wins.
        const bool better = !best || (entry.item.card.visible != best->item.card.visible
                                          ? entry.item.card.visible
                                          : entry.place < best->place);
        if (better) best = &entry;
    }
    return best;
}

void CListRequests::Pump(int browserId, Page& page) {
    // While probing, a single conversion checks whether the service accepts again.
    const int limit = page.probing ? 1 : kMaxRunning;
    while (!page.paused && page.running < limit) {
        Entry* entry = Next(page);
        if (!entry) return;
        entry->state = State::Running;
        // The epoch lets Finish tell refusals of requests started since the last pause from older
        // ones.
        entry->epoch = page.epoch;
        ++page.running;
        host_.Convert({browserId, page.number, entry->item.card.itemId, page.pid});
    }
}

const CListRequests::Item* CListRequests::Find(int browserId, int64_t itemId) const {
    const auto page = pages_.find(browserId);
    if (page == pages_.end()) return nullptr;
    const auto entry = page->second.entries.find(itemId);
    return entry == page->second.entries.end() ? nullptr : &entry->second.item;
}

uint64_t CListRequests::PageOf(int browserId) const {
    const auto page = pages_.find(browserId);
    return page == pages_.end() ? 0 : page->second.number;
}
