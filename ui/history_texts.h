#pragma once
// What the history window shows and asks, as pure functions over rows, times and typed text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/history_row.h"

// How far back the window looks.
enum class HistoryRange { Today, LastSevenDays, All };

// When the range starts, in milliseconds since 1970: local midnight of today or of six days
// before (seven calendar days with today), or 0 for all.
int64_t RangeStart(HistoryRange range, int64_t nowMs);

// The words of the search box, split at blanks (the full-width one too). An item page's address
// stands for its item id.
std::vector<std::u16string> SearchWords(std::u16string_view text);

// The texts of a row of the list, which shows links: time, item id, title, price, coupon,
// commission, outcome and the actions, links named "open", "copylink", "copytext" and "delete"
// (a row without a link offers only open and delete).
std::vector<std::u16string> HistoryRowTexts(const HistoryRow& row);

// "第 2/40 页，共 1995 条"; "没有记录" when there is none.
std::u16string HistoryPageText(int64_t pageIndex, int64_t total, int pageSize);

// The address that opens the row's item: its page, or the Taobao page of its id.
std::u16string ItemPageOf(const HistoryRow& row);

// Text for a list that shows links: "<", ">" and "&" written as character references.
std::u16string ListCellText(std::u16string_view text);
