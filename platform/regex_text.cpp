/*
 * Converts text between UTF-16 and the wide form std::regex matches on, joining each surrogate
 * pair into one code point and splitting it back again, so a round trip returns the same units.
 */
#include "platform/regex_text.h"

static_assert(sizeof(wchar_t) == sizeof(char32_t), "wchar_t must hold a whole code point");

std::wstring ToRegexText(std::u16string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600;
            // the index skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::u16string FromRegexText(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        // Only a joined pair reaches 0x10000 or more; a lone surrogate stays below it and goes
        // back as one unit.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}
