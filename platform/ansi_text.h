#pragma once
// Text between UTF-16, the ANSI code page and UTF-8, the way both programs move it:
// every conversion ends at the first zero of its input.
#include <string>
#include <string_view>

std::string WideToAnsi(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);
// UTF-8 text as the program sees text that reached it in the ANSI code page: characters the
// code page lacks become "?".
std::u16string Utf8ThroughAnsi(std::string_view text);
