#pragma once
// The link conversions of the list pages (search and shop pages) of every tab, kept on the UI
// thread: one conversion per item of a page, never two for the same item; items in view before
// the others; at most kMaxRunning conversions of a tab at a time; the cache asked before the
// service. When the service asks to slow down, the tab's conversions pause and start again one
// at a time after growing waits (1 s, 2 s, 4 s … 60 s). Free of windows and of the engine: the
// host does what takes time and answers on the UI thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/cached_conversion.h"
#include "ui/list_page_report.h"

// One conversion to make, tagged with the page it belongs to.
struct ListConversion {
    int browserId = 0;
    uint64_t page = 0;
    int64_t itemId = 0;
    std::u16string pid;
};

// What the list pages need done away from the UI thread, and what they show. Every call is
// made on the UI thread; every answer must come back there.
class IListRequestsHost {
public:
    virtual ~IListRequestsHost() = default;
    // Converts, and answers with CListRequests::Finish (the answer's page as given).
    virtual void Convert(const ListConversion& conversion) = 0;
    // Asks the cache for the items' answers under the slot, and answers with
    // CListRequests::Cached (with these ids, and those of them it knew).
    virtual void FindCached(int browserId, uint64_t page, const std::u16string& pid,
                            const std::vector<int64_t>& itemIds) = 0;
    // These items of the browser's page have their answers now.
    virtual void Answered(int browserId, const std::vector<int64_t>& itemIds) = 0;
    // Calls CListRequests::Resume for the browser after that many milliseconds.
    virtual void Wake(int browserId, int delayMs) = 0;
};

class CListRequests {
public:
    static constexpr int kMaxRunning = 4;
    static constexpr int kFirstWaitMs = 1000;
    static constexpr int kLongestWaitMs = 60000;

    explicit CListRequests(IListRequestsHost& host);

    // The browser shows a new list page, whose items are converted for `pid`; whatever the
    // page before it had asked goes. The new page's number.
    uint64_t Begin(int browserId, const std::u16string& pid);
    // The cards the page shows now, in its order: new items are looked up, items gone from the
    // page are not asked for (an answer on its way still counts).
    void Report(int browserId, const std::vector<ListCard>& cards);
    // The browser's page is going (a new load, the tab closes, the badges turned off): nothing
    // more is asked for it, and answers on their way are dropped.
    void Drop(int browserId);
    // The cache's answer to FindCached.
    void Cached(int browserId, uint64_t page, const std::vector<int64_t>& itemIds,
                const std::vector<CachedConversion>& found);
    // The service's answer to Convert.
    void Finish(int browserId, uint64_t page, const CachedConversion& answer);
    // A wait the host was asked for is over.
    void Resume(int browserId);

    // An item of the browser's page as it last showed it, with its answer once there is one;
    // null for an item the page has not shown.
    struct Item {
        ListCard card;
        std::optional<CachedConversion> answer;
    };
    const Item* Find(int browserId, int64_t itemId) const;
    uint64_t PageOf(int browserId) const;

private:
    enum class State { Checking, Waiting, Running, Answered };
    struct Entry {
        Item item;
        State state = State::Checking;
        size_t place = 0;    // in the page's last report
        bool shown = false;  // in the page's last report
        uint64_t epoch = 0;  // the tab's pause count when it was sent
    };
    struct Page {
        uint64_t number = 0;
        std::u16string pid;
        std::map<int64_t, Entry> entries;
        int running = 0;
        bool paused = false;
        // After a pause, one at a time until an answer other than "too many requests".
        bool probing = false;
        int nextWaitMs = kFirstWaitMs;
        uint64_t epoch = 0;  // pauses so far
    };

    Page* Current(int browserId, uint64_t page);
    void Pump(int browserId, Page& page);
    Entry* Next(Page& page);

    IListRequestsHost& host_;
    uint64_t lastPage_ = 0;
    std::map<int, Page> pages_;
};
