#pragma once
#include <string>
#include <string_view>

// The value of `key` in a "key=value&key=value" text: after the first "key=" (a plain
// substring, so "xver=" also matches "ver"), up to the first "&", else the first "#",
// else the end. Empty when there is no "key=".
std::u16string GetQueryValue(std::u16string_view text, std::u16string_view key);
