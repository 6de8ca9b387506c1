#include "ui/script_text.h"

#include <cstdio>

namespace {

bool StaysAsIs(char16_t unit) {
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
        (unit >= u'0' && unit <= u'9')) {
        return true;
    }
    if (unit < 0x80) {
        return std::u16string_view(u" -_.,:/()!~*=?@+").find(unit) != std::u16string_view::npos;
    }
    // Line and paragraph separators end a JavaScript line; surrogates go as escapes, which
    // the string pairs up again.
    return unit != 0x2028 && unit != 0x2029 && (unit < 0xD800 || unit > 0xDFFF);
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t unit = text[i];
        if (unit >= u'A' && unit <= u'Z') unit = unit - u'A' + u'a';
        if (unit != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::u16string JsStringEscape(std::u16string_view text) {
    std::u16string escaped;
    escaped.reserve(text.size());
    for (char16_t unit : text) {
        if (StaysAsIs(unit)) {
            escaped += unit;
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(unit));
        escaped.append(hex, hex + 6);
    }
    return escaped;
}

std::u16string HtmlAttributeEscape(std::u16string_view text) {
    std::u16string escaped;
    escaped.reserve(text.size());
    for (char16_t unit : text) {
        switch (unit) {
            case u'&':
                escaped += u"&amp;";
                break;
            case u'<':
                escaped += u"&lt;";
                break;
            case u'>':
                escaped += u"&gt;";
                break;
            case u'"':
                escaped += u"&quot;";
                break;
            case u'\'':
                escaped += u"&#39;";
                break;
            // HTML would read a carriage return as a line feed; the reference keeps it.
            case u'\r':
                escaped += u"&#13;";
                break;
            default:
                escaped += unit;
        }
    }
    return escaped;
}

bool IsWebLink(std::u16string_view url) {
    return StartsWithIgnoringCase(url, u"http://") || StartsWithIgnoringCase(url, u"https://");
}
