/*
 * Holds the text rules of the history window: range starts, search words, list cells with escaped
 * text and link actions, page captions and item addresses. Cell text goes through ListCellText
 * because the list renders links, so raw angle brackets or ampersands would be read as markup.
 */
#include "ui/history_texts.h"

#include "platform/clock.h"
#include "service/text_utils.h"
#include "ui/item_hosts.h"
#include "ui/item_page_script.h"

namespace {

bool IsBlank(char16_t unit) {
    // U+3000 is the full-width space, so text typed with an East Asian input method splits as
    // well.
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n' || unit == u'\x3000';
}

std::u16string MinuteText(int64_t timeMs) {
    const LocalTime t = LocalTimeOf(timeMs);
    return FormatText(u"%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
}

std::u16string Yuan(const std::optional<double>& amount) {
    // A missing amount shows a dash; 12.5 becomes 12.50 after the currency sign.
    return amount ? FormatText(u"¥%.2f", *amount) : u"—";
}

// The first line of an outcome: the message; what the service said follows on the next.
std::u16string FirstLine(const std::u16string& text) { return text.substr(0, text.find(u'\n')); }

}  // namespace

int64_t RangeStart(HistoryRange range, int64_t nowMs) {
    switch (range) {
        case HistoryRange::Today:
            return LocalMidnight(nowMs, 0);
        case HistoryRange::LastSevenDays:
            return LocalMidnight(nowMs, 6);
        case HistoryRange::All:
            break;
    }
    return 0;
}

std::vector<std::u16string> SearchWords(std::u16string_view text) {
    std::vector<std::u16string> words;
    auto add = [&words](std::u16string word) {
        if (word.empty()) return;
        // An item page address becomes its numeric id, so a pasted link matches rows by item id;
        // an id of zero or less keeps the typed word.
        const std::optional<int64_t> id = IsItemPageUrl(word) ? ItemIdOfUrl(word) : std::nullopt;
        words.push_back(id && *id > 0 ? FormatText(u"%lld", static_cast<long long>(*id))
                                      : std::move(word));
    };
    std::u16string word;
    for (char16_t unit : text) {
        if (!IsBlank(unit)) {
            word += unit;
        } else {
            // Runs of blanks produce empty words, which add drops, so "a  b" yields two words.
            add(std::move(word));
            word.clear();
        }
    }
    add(std::move(word));
    return words;
}

std::vector<std::u16string> HistoryRowTexts(const HistoryRow& row) {
    // An empty outcome means success; otherwise only the outcome's first line is shown.
    const bool converted = row.outcome.empty();
    std::u16string actions = u"<a open>打开</a>  ";
    if (!row.link.empty()) actions += u"<a copylink>复制链接</a>  <a copytext>复制文案</a>  ";
    actions += u"<a delete>删除</a>";
    return {
        MinuteText(row.timeMs),
        FormatText(u"%lld", static_cast<long long>(row.itemId)),
        ListCellText(row.title.empty() ? u"（无标题）" : row.title),
        Yuan(row.price),
        row.coupon > 0 ? FormatText(u"%d元", row.coupon) : u"—",
        Yuan(row.commission),
        converted ? u"成功" : ListCellText(FirstLine(row.outcome)),
        actions,
    };
}

std::u16string HistoryPageText(int64_t pageIndex, int64_t total, int pageSize) {
    if (total <= 0) return u"没有记录";
    // Ceiling division: 1995 rows at 50 per page give 40 pages, and the index is shown one-based.
    const int64_t pages = (total + pageSize - 1) / pageSize;
    return FormatText(u"第 %lld/%lld 页，共 %lld 条", static_cast<long long>(pageIndex + 1),
                      static_cast<long long>(pages), static_cast<long long>(total));
}

std::u16string ItemPageOf(const HistoryRow& row) {
    if (!row.pageUrl.empty()) return row.pageUrl;
    // Without a stored page address, the item's address is built from its id.
    return FormatText(u"https://item.taobao.com/item.htm?id=%lld",
                      static_cast<long long>(row.itemId));
}

std::u16string ListCellText(std::u16string_view text) {
    std::u16string cell;
    for (char16_t unit : text) {
        if (unit == u'<') {
            cell += u"&lt;";
        } else if (unit == u'>') {
            cell += u"&gt;";
        } else if (unit == u'&') {
            cell += u"&amp;";
        } else {
            cell += unit;
        }
    }
    return cell;
}
