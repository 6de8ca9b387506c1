#pragma once
// Readers for the value forms of skin attributes. Each returns false on text it cannot read,
// leaving the output alone. The numbers of rectangles, sizes and integers are held at
// ±100000, far beyond any screen; a line of many children still sums past an int, which the
// layouts allow for (dui::LineShares).
#include <string>

#include "dui/core/win_types.h"

namespace dui {

// "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB" or a decimal number.
bool ParseColor(const std::u16string& text, DWORD* color);
// "l,t,r,b"; a single number sets all four.
bool ParseRect(const std::u16string& text, RECT* rect);
// "cx,cy".
bool ParseSize(const std::u16string& text, SIZE* size);
bool ParseInt(const std::u16string& text, int* value);
bool ParseBool(const std::u16string& text, bool* value);

// One value of an image description such as "file='a.png' corner='2,2,2,2'"; a description
// that is only a file name has that name as its "file".
std::u16string ImageAttribute(const std::u16string& description, const char16_t* key);

}  // namespace dui
