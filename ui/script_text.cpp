#include "ui/script_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

bool StaysAsIs(char16_t unit) {
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
        (unit >= u'0' && unit <= u'9')) {
        return true;
    }
    if (unit < 0x80) {
        // Any other ASCII unit, including quotes, backslash, angle brackets, & and %, is escaped.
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
        // Only the text is lowered; the prefix must be given in lower case.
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
    struct Reference {
        char16_t unit;
        std::u16string_view text;
    };
    // HTML would read a carriage return as a line feed; the reference keeps it.
    static constexpr Reference kReferences[] = {
        {u'&', u"&amp;"},  {u'<', u"&lt;"},  {u'>', u"&gt;"},
        {u'"', u"&quot;"}, {u'\'', u"&#39;"}, {u'\r', u"&#13;"},
    };
    std::u16string escaped;
    escaped.reserve(text.size());
    for (char16_t unit : text) {
        // A linear search of six entries for each unit; a unit not among them is copied unchanged.
        const auto reference = std::find_if(std::begin(kReferences), std::end(kReferences),
                                            [unit](const Reference& r) { return r.unit == unit; });
        if (reference != std::end(kReferences)) {
            escaped += reference->text;
        } else {
            escaped += unit;
        }
    }
    return escaped;
}

bool IsWebLink(std::u16string_view url) {
    return StartsWithIgnoringCase(url, u"http://") || StartsWithIgnoringCase(url, u"https://");
}
