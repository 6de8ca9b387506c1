#pragma once
// std::regex has no char16_t traits, so matches run on std::wstring. Here wchar_t holds a
// whole code point: a surrogate pair becomes one unit, so "." and character classes see a
// character, not half of one. A lone surrogate stays one unit, so every text comes back as
// it went in.
#include <string>
#include <string_view>

std::wstring ToRegexText(std::u16string_view text);
std::u16string FromRegexText(std::wstring_view text);
