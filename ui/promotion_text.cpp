/*
 * Builds promotion text line by line. PromotionText splits the template at line breaks, FillLine
 * replaces each {name} through ValueOf, and a line is dropped when any of its placeholders yields
 * an empty value. PromotionTemplate turns the configured form into a real template first.
 */
#include "ui/promotion_text.h"

#include <optional>

#include "service/text_utils.h"

const char16_t kDefaultPromotionTemplate[] =
    u"【商品】{title}\n【原价】¥{price}\n【优惠券】{coupon}元\n【券后价】¥{coupon_price}\n"
    u"【佣金】¥{commission}\n【领券下单】{link}";

namespace {

std::u16string Yuan(std::optional<double> amount) {
    return amount ? FormatText(u"%.2f", *amount) : std::u16string();
}

// 20.5 as "20.5", 30 as "30".
std::u16string Percent(double rate) {
    std::u16string text = FormatText(u"%.2f", rate);
    while (text.back() == u'0') text.pop_back();
    if (text.back() == u'.') text.pop_back();
    return text;
}

// The value of a placeholder's name; nothing for a name that is no placeholder.
std::optional<std::u16string> ValueOf(std::u16string_view name, const HistoryRow& item) {
    // A coupon of zero or less counts as none, so the {coupon} and {coupon_price} lines are
    // dropped.
    const bool coupon = item.coupon > 0;
    if (name == u"title") return item.title;
    if (name == u"price") return Yuan(item.price);
    if (name == u"coupon") return coupon ? IntToText(item.coupon) : std::u16string();
    if (name == u"coupon_price") {
        // A price of 99.5 with a coupon of 20 gives "79.50"; with no price, or a price below the
        // coupon, the line goes.
        if (!coupon || !item.price || *item.price < item.coupon) return std::u16string();
        return Yuan(*item.price - item.coupon);
    }
    if (name == u"commission") return Yuan(item.commission);
    if (name == u"rate") return item.commissionRate > 0 ? Percent(item.commissionRate) : u"";
    if (name == u"link") return item.link;
    if (name == u"item_id") return FormatText(u"%lld", static_cast<long long>(item.itemId));
    return std::nullopt;
}

// The line with its placeholders filled; nothing when one of them has no value.
std::optional<std::u16string> FillLine(std::u16string_view line, const HistoryRow& item) {
    std::u16string filled;
    size_t at = 0;
    while (at < line.size()) {
        const size_t open = line.find(u'{', at);
        // With no '{' left, open is npos and so is close; a '{' with no '}' after it also stops
        // the loop, and the rest is copied as it is below.
        const size_t close = open == std::u16string_view::npos ? open : line.find(u'}', open);
        if (close == std::u16string_view::npos) break;
        filled += line.substr(at, open - at);
        const std::optional<std::u16string> value =
            ValueOf(line.substr(open + 1, close - open - 1), item);
        // Empty text from a known name drops the whole line, as for an item with no title or no
        // link.
        if (value && value->empty()) return std::nullopt;
        // An unknown name is copied with its braces, so "{shop}" stays "{shop}".
        filled += value ? *value : std::u16string(line.substr(open, close + 1 - open));
        at = close + 1;
    }
    if (at < line.size()) filled += line.substr(at);
    return filled;
}

}  // namespace

std::u16string PromotionTemplate(std::u16string_view configured) {
    if (configured.empty()) return kDefaultPromotionTemplate;
    std::u16string tmpl;
    for (size_t i = 0; i < configured.size(); ++i) {
        const char16_t next = i + 1 < configured.size() ? configured[i + 1] : u'\0';
        // A backslash followed by any other unit, or standing at the very end, is kept as it is.
        if (configured[i] == u'\\' && (next == u'n' || next == u'\\')) {
            tmpl += next == u'n' ? u'\n' : u'\\';
            ++i;
        } else {
            tmpl += configured[i];
        }
    }
    return tmpl;
}

bool CanPromote(const HistoryRow& item) { return !item.link.empty(); }

std::u16string PromotionText(std::u16string_view tmpl, const HistoryRow& item) {
    std::u16string text;
    bool first = true;
    size_t start = 0;
    // The <= also visits the piece after a final line break; it fills to an empty line, so a
    // trailing break survives in the text.
    while (start <= tmpl.size()) {
        size_t end = tmpl.find(u'\n', start);
        if (end == std::u16string_view::npos) end = tmpl.size();
        if (const std::optional<std::u16string> line =
                FillLine(tmpl.substr(start, end - start), item)) {
            if (!first) text += u'\n';
            text += *line;
            first = false;
        }
        start = end + 1;
    }
    return text;
}
