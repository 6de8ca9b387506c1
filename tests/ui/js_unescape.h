#pragma once
// Reading the item-page script back in tests: what its string literal turns \uXXXX into.
#include <string>
#include <string_view>

inline std::u16string UnescapeJs(std::u16string_view text) {
    std::u16string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 5 < text.size() && text[i + 1] == u'u') {
            std::string hex(text.begin() + i + 2, text.begin() + i + 6);
            plain += static_cast<char16_t>(std::stoi(hex, nullptr, 16));
            i += 5;
        } else {
            plain += text[i];
        }
    }
    return plain;
}
