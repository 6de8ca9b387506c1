/*
 * Thin glue between CStatement and SQLite's C calls: the prepared handle lives in the owning
 * pointer, each text bind has SQLite copy the text, and the column readers turn a NULL column into
 * an empty optional, string or view.
 */
#include "store/internal/sqlite_handles.h"

int CStatement::Prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // Reset even when preparing fails: SQLite leaves stmt null then, so IsPrepared() turns false
    // and any statement held before is finalized.
    stmt_.reset(stmt);
    return rc;
}

void CStatement::Bind(int index, std::optional<double> value) {
    if (value) {
        sqlite3_bind_double(stmt_.get(), index, *value);
    } else {
        sqlite3_bind_null(stmt_.get(), index);
    }
}

void CStatement::Bind(int index, std::u16string_view text) {
    // SQLite takes the length in bytes, so three UTF-16 units pass as 6; SQLITE_TRANSIENT makes it
    // copy the text, so the view may end right after the call.
    sqlite3_bind_text16(stmt_.get(), index, text.data(),
                        static_cast<int>(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

void CStatement::Bind(int index, std::string_view utf8) {
    sqlite3_bind_text(stmt_.get(), index, utf8.data(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

std::optional<double> CStatement::OptionalDouble(int column) const {
    if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(stmt_.get(), column);
}

std::u16string CStatement::Text16(int column) const {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt_.get(), column));
    // Read after the text, so the count fits the UTF-16 form just made; bytes over two gives the
    // units.
    const int bytes = sqlite3_column_bytes16(stmt_.get(), column);
    return text ? std::u16string(text, static_cast<size_t>(bytes) / sizeof(char16_t))
                : std::u16string();
}

std::string_view CStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
    const int bytes = sqlite3_column_bytes(stmt_.get(), column);
    return text ? std::string_view(text, static_cast<size_t>(bytes)) : std::string_view();
}
