#pragma once
// What the list badges' script in a page (page_scripts/list_badges.js) tells the browser: the
// item cards it found, and what the user asked for on a badge. The page's own scripts can say
// the same words, so a message counts only with the token the browser gave the script, and of
// its content only what reads as item ids, prices and a short plain title.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One item card as the page shows it.
struct ListCard {
    int64_t itemId = 0;
    std::optional<double> price;  // yuan, the price on the card; none when it shows no number
    bool visible = false;         // in view when the page reported
    std::u16string title;         // plain text, at most kMaxCardTitle units
};

inline constexpr std::size_t kMaxCardTitle = 120;
// A report names at most this many cards; the ones after them are not read.
inline constexpr std::size_t kMaxReportedCards = 1000;

// The cards of a report {"t": token, "cards": [[id, price, visible, title], …]}, in the page's
// order: id a text of digits, price a text of a decimal number (or null), visible 0 or 1. A card
// with an unreadable id is left out; an unreadable price counts as none. Nothing when the text
// is no report or carries another token.
std::optional<std::vector<ListCard>> ReadListReport(std::u16string_view text,
                                                    std::u16string_view token);

enum class BadgeAction {
    Open,  // the badge was clicked: the item's link in a new tab
    Copy,  // right click: the item's promotion text to the clipboard
};

struct BadgeRequest {
    BadgeAction action = BadgeAction::Open;
    int64_t itemId = 0;
};

// {"t": token, "act": "open" | "copy", "id": id}; nothing for any other text or token.
std::optional<BadgeRequest> ReadBadgeRequest(std::u16string_view text, std::u16string_view token);
