/*
 * Builds the text of the CSV export: a fixed start of byte-order mark and header line, then one
 * line per row whose twelve fields follow the header's order. Numbers go through snprintf into a
 * stack buffer, and texts go through a quoting helper. Each appender adds to a string the caller
 * owns, so a caller can gather many lines and hand them on in pieces.
 */
#include "store/history_csv.h"

#include <cinttypes>
#include <cstdio>

#include "platform/clock.h"

namespace {

// On an encoding error snprintf returns a negative length, and then nothing is appended and the
// field stays empty.
void AppendNumber(std::string& out, const char* format, double value) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, format, value);
    if (length > 0) out.append(text, static_cast<size_t>(length));
}

void AppendInteger(std::string& out, int64_t value) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%" PRId64, value);
    if (length > 0) out.append(text, static_cast<size_t>(length));
}

void AppendText(std::string& out, std::string_view text) {
    // A leading "-" also counts as a formula, so a text such as "-5" is written as "'-5" inside
    // quotes.
    const bool formula =
        !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
    if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    if (formula) out += '\'';
    for (char c : text) {
        // A quote inside the field is doubled, which is how CSV escapes it: ab"c is written as
        // "ab""c".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string CsvStart() {
    return "\xEF\xBB\xBF"
           "时间,商品ID,标题,价格,优惠券,佣金比例,佣金,推广链接,推广位,图片,页面地址,结果\r\n";
}

std::string LocalTimeText(int64_t timeMs) {
    const LocalTime t = LocalTimeOf(timeMs);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

void AppendCsvLine(std::string& out, const CsvRecord& row) {
    out += LocalTimeText(row.timeMs);
    out += ',';
    AppendInteger(out, row.itemId);
    out += ',';
    AppendText(out, row.title);
    out += ',';
    // An unknown price leaves the field empty between its commas instead of writing 0.
    if (row.price) AppendNumber(out, "%.2f", *row.price);
    out += ',';
    AppendInteger(out, row.coupon);
    out += ',';
    AppendNumber(out, "%.2f", row.commissionRate);
    out += ',';
    if (row.commission) AppendNumber(out, "%.2f", *row.commission);
    out += ',';
    AppendText(out, row.link);
    out += ',';
    AppendText(out, row.pid);
    out += ',';
    AppendText(out, row.pictureUrl);
    out += ',';
    AppendText(out, row.pageUrl);
    out += ',';
    // A row with no outcome was converted, so the success text is written in place of an empty
    // field.
    AppendText(out, row.outcome.empty() ? std::string_view("成功") : row.outcome);
    out += "\r\n";
}
