/*
 * Keeps the lookup history and the cached conversion answers in one SQLite file, through prepared
 * statements held in Impl. Open checks the file, reads user_version, switches to WAL and runs the
 * missing kSteps in one transaction, and then Prepare builds the fixed statements; the other calls
 * need Open to have returned None. Every SQLite result code passes through Fail, which maps it to
 * a StoreFault and keeps SQLite's message in lastError_. The filtered queries behind Page and
 * ExportCsv are built for each word count from WhereOf and cached in Impl::filtered. Writes of
 * many rows go through WriteAll, so they commit together or not at all.
 */
#include "store/history_store.h"

#include <iterator>
#include <map>
#include <utility>

#include "platform/codepage.h"
#include "platform/files.h"
#include "store/history_csv.h"
#include "store/internal/sqlite_handles.h"

namespace {

// Upgrade steps: kSteps[v] takes a file from version v to v + 1. A new file runs them all.
constexpr const char* kSteps[] = {
    // 1: the lookups that gave a link.
    "CREATE TABLE history("
    " id INTEGER PRIMARY KEY,"
    " time INTEGER NOT NULL,"
    " item_id INTEGER NOT NULL,"
    " title TEXT NOT NULL,"
    " picture_url TEXT NOT NULL,"
    " price REAL,"
    " coupon INTEGER NOT NULL,"
    " commission_rate REAL NOT NULL,"
    " commission REAL,"
    " link TEXT NOT NULL,"
    " page_url TEXT NOT NULL);"
    "CREATE INDEX history_time ON history(time);",
    // 2: every lookup, with the promotion slot and why it gave no link; items found by id.
    "ALTER TABLE history ADD COLUMN pid TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE history ADD COLUMN outcome TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX history_item ON history(item_id);",
    // 3: the list pages' answers of the last minutes, one per item and promotion slot.
    "CREATE TABLE conversions("
    " item_id INTEGER NOT NULL,"
    " pid TEXT NOT NULL,"
    " time INTEGER NOT NULL,"
    " code INTEGER NOT NULL,"
    " message TEXT NOT NULL,"
    " detail TEXT NOT NULL,"
    " link TEXT NOT NULL,"
    " coupon INTEGER NOT NULL,"
    " rate REAL NOT NULL,"
    " PRIMARY KEY(item_id, pid));"
    "CREATE INDEX conversions_time ON conversions(time);",
};
// Ties the list of steps to the version: adding a step without raising kSchemaVersion, or the
// reverse, stops the build.
static_assert(std::size(kSteps) == CHistoryStore::kSchemaVersion);

// The column order here is the index order that RowOf and CsvRecordOf read, so a change here must
// be made in both.
constexpr char kColumns[] =
    "SELECT id, time, item_id, title, picture_url, price, coupon, commission_rate, commission,"
    " link, pid, page_url, outcome FROM history";
// id breaks ties between rows of the same time, which keeps the order stable when Page moves
// through the rows by OFFSET.
constexpr char kNewest[] = " ORDER BY time DESC, id DESC";

// How long a write waits for another browser process that holds the file.
constexpr int kBusyTimeoutMs = 5000;

StoreFault FaultOf(int rc) {
    // Extended result codes keep the primary code in the low byte, so masking lets extended
    // variants such as those of SQLITE_CANTOPEN or SQLITE_CORRUPT map like the plain code.
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return StoreFault::None;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return StoreFault::Damaged;
        case SQLITE_FULL:
            return StoreFault::Full;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return StoreFault::NotWritable;
        default:
            return StoreFault::Other;
    }
}

// Parameters of a filter: ?1 the time, then for each word its title pattern and its item id.
std::string WhereOf(size_t words) {
    // ?1 is always present, so a filter with no words is only the time bound.
    std::string where = " WHERE time >= ?1";
    for (size_t i = 0; i < words; ++i) {
        where += " AND (title LIKE ?" + std::to_string(2 + 2 * i) + " ESCAPE '\\' OR item_id = ?" +
                 std::to_string(3 + 2 * i) + ")";
    }
    return where;
}

std::u16string LikePattern(std::u16string_view word) {
    std::u16string pattern = u"%";
    for (char16_t unit : word) {
        // Escapes LIKE's two wildcards and the backslash itself, to match ESCAPE '\' in WhereOf:
        // the word 50% becomes the pattern %50\%%.
        if (unit == u'%' || unit == u'_' || unit == u'\\') pattern += u'\\';
        pattern += unit;
    }
    return pattern + u"%";
}

// A word of digits alone may be an item id.
std::optional<int64_t> ItemIdOf(std::u16string_view word) {
    // 18 digits always fit in int64_t (eighteen nines is below 2^63), so a longer run of digits is
    // never taken for an id and cannot overflow.
    if (word.empty() || word.size() > 18) return std::nullopt;
    int64_t id = 0;
    for (char16_t unit : word) {
        if (unit < u'0' || unit > u'9') return std::nullopt;
        id = id * 10 + (unit - u'0');
    }
    return id;
}

// Returns the parameter after the filter's.
int BindFilter(CStatement& statement, const HistoryFilter& filter) {
    // Binds in the order WhereOf numbers its parameters: the time first, then a pattern and an id
    // for each word.
    statement.Bind(1, filter.sinceMs);
    int index = 2;
    for (const std::u16string& word : filter.words) {
        statement.Bind(index++, std::u16string_view(LikePattern(word)));
        const std::optional<int64_t> id = ItemIdOf(word);
        // A word that is no number matches no id: NULL equals nothing.
        if (id) statement.Bind(index, *id);
        // index moves past the id slot even when that slot is not bound, so the next word still
        // gets ?4 and ?5.
        ++index;
    }
    // For two words this returns 6, which is the LIMIT parameter that Filtered writes (2 + 2 * 2).
    return index;
}

// Reads the columns by their position in kColumns, from 0 for id to 12 for outcome.
HistoryRow RowOf(const CStatement& s) {
    HistoryRow row;
    row.id = s.Int(0);
    row.timeMs = s.Int(1);
    row.itemId = s.Int(2);
    row.title = s.Text16(3);
    row.pictureUrl = s.Text16(4);
    row.price = s.OptionalDouble(5);
    row.coupon = static_cast<int32_t>(s.Int(6));
    row.commissionRate = s.Double(7);
    row.commission = s.OptionalDouble(8);
    row.link = s.Text16(9);
    row.pid = s.Text16(10);
    row.pageUrl = s.Text16(11);
    row.outcome = s.Text16(12);
    return row;
}

CachedConversion ConversionOf(const CStatement& s) {
    CachedConversion answer;
    answer.itemId = s.Int(0);
    answer.pid = s.Text16(1);
    answer.timeMs = s.Int(2);
    answer.code = static_cast<int32_t>(s.Int(3));
    answer.message = s.Text16(4);
    answer.detail = s.Text16(5);
    answer.link = s.Text16(6);
    answer.coupon = static_cast<int32_t>(s.Int(7));
    answer.rate = s.Double(8);
    return answer;
}

// Skips column 0, the id, which the export does not write; ExportCsv appends each record before
// the next Step.
CsvRecord CsvRecordOf(const CStatement& s) {
    CsvRecord record;
    record.timeMs = s.Int(1);
    record.itemId = s.Int(2);
    record.title = s.Text(3);
    record.pictureUrl = s.Text(4);
    record.price = s.OptionalDouble(5);
    record.coupon = static_cast<int32_t>(s.Int(6));
    record.commissionRate = s.Double(7);
    record.commission = s.OptionalDouble(8);
    record.link = s.Text(9);
    record.pid = s.Text(10);
    record.pageUrl = s.Text(11);
    record.outcome = s.Text(12);
    return record;
}

// What ExportCsv gathers before it hands a piece on.
constexpr size_t kExportPiece = 1 << 16;

}  // namespace

// The three queries for one word count share one WHERE clause and one parameter numbering: count
// gives the total, page adds LIMIT and OFFSET after the filter's parameters, and all has neither
// and is used for the export.
struct CHistoryStore::FilteredStatements {
    CStatement count;
    CStatement page;
    CStatement all;
};

struct CHistoryStore::Impl {
    // Declared first: the statements go before the connection.
    SqliteDb db;
    // Statements prepared once per Open by Prepare and used again on every call.
    CStatement insert;
    CStatement remove;
    CStatement removeOlder;
    CStatement keepConversion;
    CStatement findConversion;
    CStatement removeOlderConversions;
    // By number of words; prepared on first use and kept.
    std::map<size_t, FilteredStatements> filtered;
};

CHistoryStore::CHistoryStore() = default;

CHistoryStore::~CHistoryStore() = default;

// A success code returns None and leaves lastError_ as it was, so LastError always describes the
// most recent fault. While a connection exists the text comes from sqlite3_errmsg; otherwise it is
// the generic text for rc.
StoreFault CHistoryStore::Fail(int rc) {
    const StoreFault fault = FaultOf(rc);
    if (fault == StoreFault::None) return fault;
    const char* message = impl_ && impl_->db ? sqlite3_errmsg(impl_->db.get()) : nullptr;
    lastError_ = message ? message : sqlite3_errstr(rc);
    return fault;
}

StoreFault CHistoryStore::Exec(const char* sql) {
    return Fail(sqlite3_exec(impl_->db.get(), sql, nullptr, nullptr, nullptr));
}

StoreFault CHistoryStore::Open(const std::u16string& path) {
    // Drops any earlier connection and its statements, so Open on a store that is already open
    // starts over with a fresh Impl.
    Close();
    impl_ = std::make_unique<Impl>();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(ToNativePath(path).c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails; keeping that handle lets Fail
    // read its message.
    impl_->db.reset(db);
    if (rc != SQLITE_OK) return Fail(rc);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    CStatement check;
    if (StoreFault fault = Fail(check.Prepare(db, "PRAGMA quick_check")); fault != StoreFault::None)
        return fault;
    {
        auto use = check.Begin();
        const int step = check.Step();
        if (step != SQLITE_ROW) return Fail(step);
        // quick_check returns a single row "ok" for a sound file. Otherwise its first row
        // describes the problem, which becomes lastError_ and is returned as Damaged.
        if (check.Text(0) != "ok") {
            lastError_ = std::string(check.Text(0));
            return StoreFault::Damaged;
        }
    }

    CStatement version;
    if (StoreFault fault = Fail(version.Prepare(db, "PRAGMA user_version"));
        fault != StoreFault::None) {
        return fault;
    }
    int from = 0;
    {
        auto use = version.Begin();
        const int step = version.Step();
        if (step != SQLITE_ROW) return Fail(step);
        from = static_cast<int>(version.Int(0));
    }
    // A newer file is refused here, before journal_mode is set, so nothing in it is changed.
    if (from > kSchemaVersion) {
        lastError_ = "user_version " + std::to_string(from);
        return StoreFault::Newer;
    }
    // Durable across a crash of the program; only a crash of the machine may lose the last rows.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        if (StoreFault fault = Exec(sql); fault != StoreFault::None) return fault;
    }
    if (from < kSchemaVersion) {
        if (StoreFault fault = Upgrade(from); fault != StoreFault::None) return fault;
    }
    return Prepare();
}

StoreFault CHistoryStore::Upgrade(int from) {
    // BEGIN IMMEDIATE takes the write lock before the first step. From version 1 the loop runs
    // kSteps[1] and kSteps[2] and then sets user_version to 3, all in this one transaction, so a
    // failure leaves the file at its old version.
    if (StoreFault fault = Exec("BEGIN IMMEDIATE"); fault != StoreFault::None) return fault;
    StoreFault fault = StoreFault::None;
    for (int step = from; step < kSchemaVersion && fault == StoreFault::None; ++step)
        fault = Exec(kSteps[step]);
    if (fault == StoreFault::None)
        fault = Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    if (fault == StoreFault::None) fault = Exec("COMMIT");
    // The result of ROLLBACK is not checked; the fault returned is the one from the failing step.
    if (fault != StoreFault::None)
        sqlite3_exec(impl_->db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return fault;
}

// Prepares the statements whose text never changes, once per Open. The first statement that fails
// stops the rest, and its fault is returned.
StoreFault CHistoryStore::Prepare() {
    sqlite3* db = impl_->db.get();
    const std::pair<CStatement*, const char*> statements[] = {
        {&impl_->insert,
         "INSERT INTO history(time, item_id, title, picture_url, price, coupon, commission_rate,"
         " commission, link, pid, page_url, outcome) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
         " ?10, ?11, ?12)"},
        {&impl_->remove, "DELETE FROM history WHERE id = ?1"},
        {&impl_->removeOlder, "DELETE FROM history WHERE time < ?1"},
        {&impl_->keepConversion,
         "INSERT OR REPLACE INTO conversions(item_id, pid, time, code, message, detail, link,"
         " coupon, rate) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"},
        {&impl_->findConversion,
         "SELECT item_id, pid, time, code, message, detail, link, coupon, rate FROM conversions"
         " WHERE item_id = ?1 AND pid = ?2 AND time >= ?3"},
        {&impl_->removeOlderConversions, "DELETE FROM conversions WHERE time < ?1"},
    };
    for (const auto& [statement, sql] : statements) {
        if (StoreFault fault = Fail(statement->Prepare(db, sql)); fault != StoreFault::None)
            return fault;
    }
    return StoreFault::None;
}

void CHistoryStore::Close() { impl_.reset(); }

std::u16string CHistoryStore::MoveAside(const std::u16string& path, const std::u16string& stamp) {
    // Tries <path>.damaged-<stamp> first, then adds -2, -3 and so on up to -100. A second move
    // with the same stamp therefore gets "…-<stamp>-2".
    const std::u16string base = path + u".damaged-" + stamp;
    std::u16string target = base;
    for (int n = 2; PathExists(target); ++n) {
        if (n > 100) return {};
        target = base + u"-" + FromNativePath(std::to_string(n));
    }
    if (!RenameFile(path, target)) return {};
    // The journal belongs to the damaged file: left beside a new one it would be read into it.
    if (PathExists(path + u"-wal")) RenameFile(path + u"-wal", target + u"-wal");
    // Only the -wal journal is moved with the file; the -shm file is deleted.
    DeleteFile(path + u"-shm");
    return target;
}

StoreFault CHistoryStore::WriteAll(CStatement& statement, size_t rows,
                                   const std::function<void(CStatement&, size_t)>& bind) {
    // A row that fails rolls back all rows bound before it, and a COMMIT that fails rolls back as
    // well.
    if (StoreFault fault = Exec("BEGIN IMMEDIATE"); fault != StoreFault::None) return fault;
    for (size_t i = 0; i < rows; ++i) {
        auto use = statement.Begin();
        bind(statement, i);
        if (const int step = statement.Step(); step != SQLITE_DONE) {
            const StoreFault fault = Fail(step);
            sqlite3_exec(impl_->db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            return fault;
        }
    }
    const StoreFault fault = Exec("COMMIT");
    if (fault != StoreFault::None)
        sqlite3_exec(impl_->db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return fault;
}

StoreFault CHistoryStore::Add(const std::vector<HistoryRow>& rows) {
    // Binds the fields of a HistoryRow by number, in the INSERT's column order; coupon is widened
    // to int64_t to use the integer Bind.
    return WriteAll(impl_->insert, rows.size(), [&rows](CStatement& insert, size_t i) {
        const HistoryRow& row = rows[i];
        insert.Bind(1, row.timeMs);
        insert.Bind(2, row.itemId);
        insert.Bind(3, std::u16string_view(row.title));
        insert.Bind(4, std::u16string_view(row.pictureUrl));
        insert.Bind(5, row.price);
        insert.Bind(6, static_cast<int64_t>(row.coupon));
        insert.Bind(7, row.commissionRate);
        insert.Bind(8, row.commission);
        insert.Bind(9, std::u16string_view(row.link));
        insert.Bind(10, std::u16string_view(row.pid));
        insert.Bind(11, std::u16string_view(row.pageUrl));
        insert.Bind(12, std::u16string_view(row.outcome));
    });
}

StoreFault CHistoryStore::KeepConversions(const std::vector<CachedConversion>& answers) {
    // INSERT OR REPLACE on the (item_id, pid) key means a later answer replaces an earlier one.
    // Two answers for the same item and slot in one batch leave only the second.
    return WriteAll(impl_->keepConversion, answers.size(), [&answers](CStatement& keep, size_t i) {
        const CachedConversion& answer = answers[i];
        keep.Bind(1, answer.itemId);
        keep.Bind(2, std::u16string_view(answer.pid));
        keep.Bind(3, answer.timeMs);
        keep.Bind(4, static_cast<int64_t>(answer.code));
        keep.Bind(5, std::u16string_view(answer.message));
        keep.Bind(6, std::u16string_view(answer.detail));
        keep.Bind(7, std::u16string_view(answer.link));
        keep.Bind(8, static_cast<int64_t>(answer.coupon));
        keep.Bind(9, answer.rate);
    });
}

StoreFault CHistoryStore::FindConversions(const std::u16string& pid,
                                          const std::vector<int64_t>& itemIds, int64_t sinceMs,
                                          std::vector<CachedConversion>& found) {
    // found is cleared first, so it holds only answers from this call.
    found.clear();
    // One read transaction for all of them: a page asks for dozens at once.
    if (StoreFault fault = Exec("BEGIN"); fault != StoreFault::None) return fault;
    CStatement& find = impl_->findConversion;
    // step is set back to DONE after each row found, so only a failing Step is still in step when
    // the loop ends and reaches Fail. The key matches at most one row, so one Step for each item
    // is enough.
    int step = SQLITE_DONE;
    for (int64_t itemId : itemIds) {
        auto use = find.Begin();
        find.Bind(1, itemId);
        find.Bind(2, std::u16string_view(pid));
        find.Bind(3, sinceMs);
        step = find.Step();
        if (step == SQLITE_DONE) continue;
        if (step != SQLITE_ROW) break;
        found.push_back(ConversionOf(find));
        step = SQLITE_DONE;
    }
    const StoreFault fault = Fail(step);
    // Ends the read transaction whether or not a lookup failed; the result of COMMIT is not
    // checked.
    sqlite3_exec(impl_->db.get(), "COMMIT", nullptr, nullptr, nullptr);
    return fault;
}

StoreFault CHistoryStore::RemoveConversionsOlderThan(int64_t timeMs) {
    return RunWith(impl_->removeOlderConversions, timeMs);
}

// Used for the DELETE statements, which return no rows, so DONE maps to None.
StoreFault CHistoryStore::RunWith(CStatement& statement, int64_t value) {
    auto use = statement.Begin();
    statement.Bind(1, value);
    return Fail(statement.Step());
}

StoreFault CHistoryStore::Remove(int64_t id) { return RunWith(impl_->remove, id); }

StoreFault CHistoryStore::RemoveOlderThan(int64_t timeMs) {
    return RunWith(impl_->removeOlder, timeMs);
}

// For 3 words the WHERE clause uses ?1 to ?7, LIMIT is ?8 and OFFSET is ?9. The pointer handed out
// stays valid because std::map elements do not move when more are inserted. A failed prepare
// caches nothing, so the next call prepares again.
StoreFault CHistoryStore::Filtered(size_t words, FilteredStatements*& out) {
    auto found = impl_->filtered.find(words);
    if (found != impl_->filtered.end()) {
        out = &found->second;
        return StoreFault::None;
    }
    FilteredStatements statements;
    sqlite3* db = impl_->db.get();
    const std::string where = WhereOf(words);
    const std::string limit =
        " LIMIT ?" + std::to_string(2 + 2 * words) + " OFFSET ?" + std::to_string(3 + 2 * words);
    for (const auto& [statement, sql] :
         {std::pair{&statements.count, "SELECT count(*) FROM history" + where},
          std::pair{&statements.page, kColumns + where + kNewest + limit},
          std::pair{&statements.all, kColumns + where + kNewest}}) {
        if (StoreFault fault = Fail(statement->Prepare(db, sql)); fault != StoreFault::None)
            return fault;
    }
    out = &impl_->filtered.emplace(words, std::move(statements)).first->second;
    return StoreFault::None;
}

StoreFault CHistoryStore::Page(const HistoryFilter& filter, int64_t offset, int limit,
                               HistoryPage& page) {
    FilteredStatements* statements = nullptr;
    if (StoreFault fault = Filtered(filter.words.size(), statements); fault != StoreFault::None)
        return fault;
    {
        CStatement& count = statements->count;
        auto use = count.Begin();
        BindFilter(count, filter);
        const int step = count.Step();
        if (step != SQLITE_ROW) return Fail(step);
        // The count runs first and ends before the page query binds the same filter again.
        page.total = count.Int(0);
    }
    CStatement& select = statements->page;
    auto use = select.Begin();
    const int next = BindFilter(select, filter);
    // next is 2 + 2 * words, the LIMIT number that Filtered wrote, and OFFSET is the parameter
    // after it.
    select.Bind(next, static_cast<int64_t>(limit));
    select.Bind(next + 1, offset);
    page.rows.clear();
    int step;
    while ((step = select.Step()) == SQLITE_ROW) page.rows.push_back(RowOf(select));
    return Fail(step);
}

StoreFault CHistoryStore::ExportCsv(const HistoryFilter& filter,
                                    const std::function<bool(std::string_view)>& write,
                                    int64_t& rows) {
    // A piece is handed on at the first line that brings the buffer to 64 KiB or more, so a piece
    // can be larger than kExportPiece by one line. When write returns false the export ends with
    // None, and rows then also counts the lines in the piece that was refused. The last piece goes
    // out only when stepping ended with DONE; with no matching rows that piece is the header
    // alone.
    rows = 0;
    FilteredStatements* statements = nullptr;
    if (StoreFault fault = Filtered(filter.words.size(), statements); fault != StoreFault::None)
        return fault;
    CStatement& all = statements->all;
    auto use = all.Begin();
    BindFilter(all, filter);
    std::string piece = CsvStart();
    int step;
    while ((step = all.Step()) == SQLITE_ROW) {
        AppendCsvLine(piece, CsvRecordOf(all));
        ++rows;
        if (piece.size() >= kExportPiece) {
            if (!write(piece)) return StoreFault::None;
            piece.clear();
        }
    }
    if (step == SQLITE_DONE) write(piece);
    return Fail(step);
}
