#include "ui/address_input.h"

#include "service/text_utils.h"

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsLabelChar(char16_t c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-'; }

// Whether /[a-zA-Z0-9\-]+\.[a-zA-Z]+/ matches anywhere: a dot with a label character right
// before it and a letter right after. A scan rather than std::regex, which recurses per
// character and would overflow the stack on a long pasted text.
bool LooksLikeHost(const std::u16string& text) {
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == u'.' && IsLabelChar(text[i - 1]) && IsAsciiLetter(text[i + 1])) return true;
    }
    return false;
}

}  // namespace

std::u16string AddressBoxTarget(const std::u16string& typed) {
    if (typed.find(u':') != std::u16string::npos || LooksLikeHost(typed)) return typed;
    return kWebSearchPrefix + UrlEncode(typed);
}

std::u16string ProductSearchUrl(const std::u16string& typed) {
    return kProductSearchPrefix + UrlEncode(typed);
}
