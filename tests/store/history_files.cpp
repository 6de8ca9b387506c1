/*
 * Builds sample history rows, and reads or changes a database file straight through SQLite, so
 * tests see what is really on disk.
 */
#include "tests/store/history_files.h"

HistoryRow SampleRow(int64_t itemId, const std::u16string& title, int64_t timeMs) {
    HistoryRow row;
    row.timeMs = timeMs;
    row.itemId = itemId;
    row.title = title;
    // The picture address grows with the title length modulo five: a 100-unit title gives 100 % 5
    // + 1 = 1 'p'.
    row.pictureUrl = u"https://img.example.com/" + std::u16string(title.size() % 5 + 1, u'p');
    row.price = 59.9;
    row.coupon = 10;
    row.commissionRate = 20.5;
    row.commission = 10.23;
    row.link = u"https://s.click.example.com/t?e=" + title;
    row.pid = u"mm_1_2_3";
    row.pageUrl = u"https://item.taobao.com/item.htm?id=1";
    return row;
}

std::string QueryText(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result;
    // Opening read-only keeps a query from changing the file. If the open or the prepare fails, or
    // no row comes back, the result stays empty.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            // A NULL column gives a null pointer and leaves the result empty.
            if (text) result = text;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return result;
}

bool ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // Creation is allowed so a test can write a file from nothing. The statements run only if the
    // open succeeded.
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}
