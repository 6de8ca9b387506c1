#include "updater/query_value.h"

// Extracts one value by plain substring search, without decoding escapes.
std::u16string GetQueryValue(std::u16string_view text, std::u16string_view key) {
    const std::u16string needle = std::u16string(key) + u"=";
    const std::size_t at = text.find(needle);
    if (at == std::u16string_view::npos) return {};
    std::u16string_view rest = text.substr(at + needle.size());
    std::size_t end = rest.find(u'&');
    // "#" is looked for only when no "&" follows, so "ver=2#x&y" gives "2#x".
    if (end == std::u16string_view::npos) end = rest.find(u'#');
    return std::u16string(rest.substr(0, end));
}
