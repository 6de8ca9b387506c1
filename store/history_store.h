#pragma once
// The history of item lookups in one SQLite file with a write-ahead journal: the one place that
// knows its schema and writes its SQL. The schema's version is the file's user_version; a file
// of an older version is upgraded step by step when it is opened. Used by one thread at a time
// (CHistoryThread gives it a thread of its own).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/cached_conversion.h"
#include "store/history_row.h"

class CStatement;

enum class StoreFault {
    None,
    Damaged,      // no database, or a damaged one
    Full,         // the disk is full
    NotWritable,  // the folder or the file may not be written
    Newer,        // the file comes from a newer version of the browser
    Other,        // anything else SQLite refused (LastError says what)
};

class CHistoryStore {
public:
    static constexpr int kSchemaVersion = 3;

    CHistoryStore();
    ~CHistoryStore();
    CHistoryStore(const CHistoryStore&) = delete;
    CHistoryStore& operator=(const CHistoryStore&) = delete;

    // Opens the file, making it when it is missing and upgrading an older one, after checking
    // that it is sound. Nothing else works until it returned None.
    StoreFault Open(const std::u16string& path);
    void Close();
    // Moves a closed file and its journal aside as "<path>.damaged-<stamp>" (a number is added
    // when that name is taken). The new name; empty when the file could not be moved.
    static std::u16string MoveAside(const std::u16string& path, const std::u16string& stamp);

    // In one transaction: all rows or none.
    StoreFault Add(const std::vector<HistoryRow>& rows);
    StoreFault Remove(int64_t id);
    StoreFault RemoveOlderThan(int64_t timeMs);
    // At most `limit` rows of the filter from `offset` on, and how many it matches in all.
    StoreFault Page(const HistoryFilter& filter, int64_t offset, int limit, HistoryPage& page);
    // Every row of the filter as CSV (history_csv.h), handed to `write` in pieces; `rows` counts
    // them. Stops when `write` returns false.
    StoreFault ExportCsv(const HistoryFilter& filter,
                         const std::function<bool(std::string_view)>& write, int64_t& rows);

    // The list pages' answers: one per item and promotion slot, a newer one replacing the older.
    StoreFault KeepConversions(const std::vector<CachedConversion>& answers);
    // The answers for these items under the slot that came at `sinceMs` or later, in no order.
    StoreFault FindConversions(const std::u16string& pid, const std::vector<int64_t>& itemIds,
                               int64_t sinceMs, std::vector<CachedConversion>& found);
    StoreFault RemoveConversionsOlderThan(int64_t timeMs);

    // SQLite's words for the last fault.
    const std::string& LastError() const { return lastError_; }

private:
    struct Impl;
    struct FilteredStatements;

    StoreFault Fail(int rc);
    StoreFault Exec(const char* sql);
    StoreFault Upgrade(int from);
    StoreFault Prepare();
    StoreFault Filtered(size_t words, FilteredStatements*& out);
    // Binds (`bind` with the row's index) and runs the statement once per row, in one
    // transaction: all rows or none.
    // Runs a statement of one parameter.
    StoreFault RunWith(CStatement& statement, int64_t value);
    StoreFault WriteAll(CStatement& statement, size_t rows,
                        const std::function<void(CStatement&, size_t)>& bind);

    std::unique_ptr<Impl> impl_;
    std::string lastError_;
};
