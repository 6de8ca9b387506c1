#pragma once
// SQLite's connection and prepared statements, each finished with its owner.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

// A statement prepared once and used many times. Each use starts with Use(), whose guard resets
// the statement and its bindings when it goes: a statement left mid-step would hold a read
// transaction open.
class CStatement {
public:
    class Use {
    public:
        explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
        ~Use() {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        sqlite3_stmt* stmt_;
    };

    // SQLite's result code; the connection holds its message.
    int Prepare(sqlite3* db, std::string_view sql);
    bool IsPrepared() const { return stmt_ != nullptr; }
    [[nodiscard]] Use Begin() { return Use(stmt_.get()); }

    // Parameters count from 1.
    void Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_.get(), index, value); }
    void Bind(int index, double value) { sqlite3_bind_double(stmt_.get(), index, value); }
    void Bind(int index, std::optional<double> value);
    void Bind(int index, std::u16string_view text);
    void Bind(int index, std::string_view utf8);

    // SQLITE_ROW, SQLITE_DONE or the error.
    int Step() { return sqlite3_step(stmt_.get()); }

    // Columns count from 0; each reads the current row.
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_.get(), column); }
    double Double(int column) const { return sqlite3_column_double(stmt_.get(), column); }
    std::optional<double> OptionalDouble(int column) const;
    std::u16string Text16(int column) const;
    // Valid until the next step.
    std::string_view Text(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};
