#pragma once
// The updater's bounded formatter of wide text.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/format.h"

// The longest text FormatW returns: a buffer of 4096 units with its terminator.
constexpr std::size_t kFormatWMax = 4095;

template <typename... Args>
std::u16string FormatW(std::u16string_view format, const Args&... args) {
    std::u16string text = FormatWide(kFormatWMax, format, args...);
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text;
}
