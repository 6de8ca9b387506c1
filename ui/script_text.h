#pragma once
// Making outside text safe for where the item-page script puts it.
#include <string>
#include <string_view>

// The text as the inside of a JavaScript string literal ("..." or '...'): every unit but
// letters, digits, blanks and a few plain signs becomes \uXXXX. Nothing of the result
// means anything to HTML, to a URL's percent-decoding or to the placeholders of a template,
// so it also survives inside an HTML attribute or a javascript: address unchanged.
std::u16string JsStringEscape(std::u16string_view text);

// The text as the value of a quoted HTML attribute: & < > " ' and the carriage return become
// character references.
std::u16string HtmlAttributeEscape(std::u16string_view text);

// True for an address that starts with http:// or https:// (scheme in any case); anything
// else (javascript:, data:, a leading blank) is no link the page may be sent to.
bool IsWebLink(std::u16string_view url);
