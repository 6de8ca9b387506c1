#pragma once
// Moving text between UTF-16, the ANSI code page and UTF-8; formatting; URLs, Base64, MD5.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ansi_text.h"
#include "platform/format.h"

// The longest text FormatText returns: a buffer of 40,960 units with its terminator.
constexpr std::size_t kFormatTextMax = 40959;

// printf-style formatting of wide text (see format.h for the conversions); cut at
// kFormatTextMax units and before the first NUL.
template <typename... Args>
std::u16string FormatText(std::u16string_view format, const Args&... args) {
    std::u16string text = FormatWide(kFormatTextMax, format, args...);
    std::size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    return text;
}

std::u16string IntToText(int32_t n);
// Local date as yyyy-mm-dd and time as hh:mm:ss.
std::u16string DateText();
std::u16string TimeText();

// A to Z become a to z; every other unit stays.
std::u16string ToLower(std::u16string_view text);

// Replaces occurrences left to right, resuming after each inserted replacement, until
// `limit` replacements (0 = all). An empty search text replaces nothing.
int ReplaceAll(std::u16string& text, std::u16string_view search, std::u16string_view replacement,
               int limit = 0);

// Percent-encodes each UTF-16 unit as its UTF-8 bytes in lower-case hex; letters and
// digits stay, a blank becomes %20. A surrogate pair is encoded unit by unit.
std::u16string UrlEncode(std::u16string_view text);

// The value of a query parameter: after "name=" at the start, "?name=" or "&name=",
// cut before the first "&" or, when there is none, before the first "#".
std::u16string GetUrlParam(std::u16string_view url, std::u16string_view name);

// The host of an URL or host text, with the top-level label cut at four letters;
// empty when the text does not start like a host.
std::u16string GetHost(std::u16string_view url);

// Decodes from the start up to the first "=" or first character outside the alphabet.
std::string Base64Decode(std::string_view text);

// MD5 of the low byte of every unit, as 32 lower-case hex digits.
std::u16string Md5Hex(std::u16string_view text);
