#pragma once
// The updater's bounded formatter and diagnostics. Narrow texts are in the ANSI code page
// unless a name says UTF-8.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ansi_text.h"
#include "platform/format.h"

// The longest text FormatW returns: a buffer of 4096 units with its terminator.
constexpr std::size_t kFormatWMax = 4095;

template <typename... Args>
std::u16string FormatW(std::u16string_view format, const Args&... args) {
    std::u16string text = FormatWide(kFormatWMax, format, args...);
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text;
}

// One diagnostic text to standard output, in the ANSI code page.
void PrintDiag(std::u16string_view text);
