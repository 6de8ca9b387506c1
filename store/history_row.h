#pragma once
// What the history keeps of one finished item lookup, and how it is asked for.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HistoryRow {
    int64_t id = 0;      // given by the store
    int64_t timeMs = 0;  // when the lookup finished: milliseconds since 1970 (UTC)
    int64_t itemId = 0;
    std::u16string title;
    std::u16string pictureUrl;
    std::optional<double> price;       // yuan; unknown when the service gave none
    int32_t coupon = 0;                // whole yuan off; 0 without a coupon
    double commissionRate = 0;         // percent
    std::optional<double> commission;  // yuan; unknown without a price
    std::u16string link;               // the converted link; empty when there is none
    std::u16string pid;                // the promotion slot converted for
    std::u16string pageUrl;
    std::u16string outcome;  // empty when converted; otherwise why not, in the user's words
};

struct HistoryFilter {
    // Each word must be in the title, or be the item id.
    std::vector<std::u16string> words;
    int64_t sinceMs = 0;  // rows from this time on; 0 for all
};

// One page of the rows a filter matches, newest first.
struct HistoryPage {
    std::vector<HistoryRow> rows;
    int64_t total = 0;      // rows the filter matches on every page
    bool available = true;  // false when the history is off for this run
};
