#pragma once
// The history as a CSV file for spreadsheet programs: UTF-8 with a byte-order mark (without it
// they read the Chinese in the system's code page), a header line, CR LF line ends, fields
// quoted when they hold a comma, a quote or a line break.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One row of the export, its texts in UTF-8 as the database holds them.
struct CsvRecord {
    int64_t timeMs = 0;
    int64_t itemId = 0;
    std::string_view title;
    std::optional<double> price;
    int32_t coupon = 0;
    double commissionRate = 0;
    std::optional<double> commission;
    std::string_view link;
    std::string_view pid;
    std::string_view pictureUrl;
    std::string_view pageUrl;
    std::string_view outcome;  // empty when converted
};

// The byte-order mark and the header line.
std::string CsvStart();
// The time in local time as "2025-06-12 14:03:22".
std::string LocalTimeText(int64_t timeMs);
// Appends the row's line. A text that a spreadsheet would take for a formula (it starts with
// "=", "+", "-" or "@") gets a "'" in front, so that opening the file runs nothing.
void AppendCsvLine(std::string& out, const CsvRecord& row);
