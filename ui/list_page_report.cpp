/*
 * Reads the JSON messages that a list page's badges script posts, once they carry the browser's
 * token. Parse converts the UTF-16 text to UTF-8, parses it with rapidjson and compares the "t"
 * member. ReadListReport then turns each card array into a ListCard, and ReadBadgeRequest reads an
 * action and an item id. Fields are checked strictly: a bad id drops its card and a bad price
 * leaves it empty, without failing the whole report.
 */
#include "ui/list_page_report.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>

#include "platform/codepage.h"

namespace {

// The largest price a card may show; anything above is no price.
constexpr double kMaxPrice = 1e8;
// 18 digits stay below the int64 maximum of 19 digits, so building the id cannot overflow.
constexpr std::size_t kMaxIdDigits = 18;
constexpr std::size_t kMaxPriceLength = 16;

// The message parsed, when it is an object with the token.
bool Parse(std::u16string_view text, std::u16string_view token, rapidjson::Document& message) {
    const std::string utf8 = WideToMultiByte(CodePage::Utf8, text);
    // Iterative: a page may send arrays nested as deep as the length allows.
    message.Parse<rapidjson::kParseIterativeFlag>(utf8.c_str(), utf8.size());
    if (message.HasParseError() || !message.IsObject()) return false;
    const auto t = message.FindMember("t");
    // An empty token never matches, so a page without one accepts no message.
    return t != message.MemberEnd() && t->value.IsString() && !token.empty() &&
           MultiByteToWide(CodePage::Utf8, std::string_view(t->value.GetString(),
                                                            t->value.GetStringLength())) == token;
}

std::optional<int64_t> ItemIdOf(const rapidjson::Value& value) {
    if (!value.IsString()) return std::nullopt;
    const std::string_view digits(value.GetString(), value.GetStringLength());
    // An empty id and a 19-digit id are both refused.
    if (digits.empty() || digits.size() > kMaxIdDigits) return std::nullopt;
    int64_t id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    // All zeros, such as "000", give 0 and are refused.
    if (id <= 0) return std::nullopt;
    return id;
}

std::optional<double> PriceOf(const rapidjson::Value& value) {
    if (!value.IsString()) return std::nullopt;
    const std::string text(value.GetString(), value.GetStringLength());
    if (text.empty() || text.size() > kMaxPriceLength) return std::nullopt;
    // Digits with at most one point between digits: what the card shows, and nothing else
    // strtod would take (signs, exponents, hexadecimal, "inf").
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // One point, and not at either end: "12.50" passes, while ".5", "5." and "1.2.3" fail.
        if (c == '.' && !point && i > 0 && i + 1 < text.size()) {
            point = true;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    const double price = std::strtod(text.c_str(), nullptr);
    // "0" and "0.00" give 0 and fail; 100000000 passes and anything larger fails.
    if (!std::isfinite(price) || price <= 0 || price > kMaxPrice) return std::nullopt;
    return price;
}

// One line of plain text, cut short.
std::u16string TitleOf(const rapidjson::Value& value) {
    if (!value.IsString()) return {};
    std::u16string title = MultiByteToWide(
        CodePage::Utf8, std::string_view(value.GetString(), value.GetStringLength()));
    for (char16_t& unit : title) {
        // Control units, tabs and newlines included, become spaces, so the title stays on one
        // line.
        if (unit < 0x20 || unit == 0x7F) unit = u' ';
    }
    if (title.size() > kMaxCardTitle) {
        std::size_t cut = kMaxCardTitle;
        // Never half of a surrogate pair.
        if (title[cut] >= 0xDC00 && title[cut] <= 0xDFFF) --cut;
        title.resize(cut);
    }
    return title;
}

}  // namespace

std::optional<std::vector<ListCard>> ReadListReport(std::u16string_view text,
                                                    std::u16string_view token) {
    rapidjson::Document message;
    if (!Parse(text, token, message)) return std::nullopt;
    const auto cards = message.FindMember("cards");
    if (cards == message.MemberEnd() || !cards->value.IsArray()) return std::nullopt;
    std::vector<ListCard> read;
    for (const rapidjson::Value& entry : cards->value.GetArray()) {
        // Skipped entries do not count toward the cap, which limits only the cards read.
        if (read.size() == kMaxReportedCards) break;
        // Fewer than three fields skips the card; the title is optional.
        if (!entry.IsArray() || entry.Size() < 3) continue;
        const std::optional<int64_t> id = ItemIdOf(entry[0]);
        if (!id) continue;
        ListCard card;
        card.itemId = *id;
        card.price = PriceOf(entry[1]);
        // Only the integer 1 counts as visible; true, "1" or 1.0 do not.
        card.visible = entry[2].IsInt() && entry[2].GetInt() == 1;
        if (entry.Size() > 3) card.title = TitleOf(entry[3]);
        read.push_back(std::move(card));
    }
    return read;
}

std::optional<BadgeRequest> ReadBadgeRequest(std::u16string_view text, std::u16string_view token) {
    rapidjson::Document message;
    if (!Parse(text, token, message)) return std::nullopt;
    const auto act = message.FindMember("act");
    const auto id = message.FindMember("id");
    if (act == message.MemberEnd() || !act->value.IsString() || id == message.MemberEnd())
        return std::nullopt;
    // The id must be a digit string; a JSON number is refused.
    const std::optional<int64_t> itemId = ItemIdOf(id->value);
    if (!itemId) return std::nullopt;
    const std::string_view name(act->value.GetString(), act->value.GetStringLength());
    if (name == "open") return BadgeRequest{BadgeAction::Open, *itemId};
    if (name == "copy") return BadgeRequest{BadgeAction::Copy, *itemId};
    return std::nullopt;
}
