#pragma once
// History files for the store's tests: rows to put in, and the file as another program sees it
// (SQLite directly, never through the store).
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "store/history_row.h"

// A converted lookup of the item, with that title and time.
HistoryRow SampleRow(int64_t itemId, const std::u16string& title, int64_t timeMs);

// The first column of the first row of the query, as text; empty when there is none.
std::string QueryText(const std::string& path, const std::string& sql);
// Runs statements on the file; false when SQLite refused them.
bool ExecSql(const std::string& path, const std::string& sql);
