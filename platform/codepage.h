#pragma once
// Conversions between UTF-16 and the byte encodings the system meets: the ANSI code
// page (the locale's character set; the plain C/POSIX locale counts as UTF-8) and UTF-8.
#include <string>
#include <string_view>

enum class CodePage { Ansi, Utf8 };

// Replaces the locale's character set by the given iconv name (for example "GBK").
// An empty name goes back to the locale's. Meant for start-up and tests.
void SetAnsiCodePage(const std::string& charset);
// The iconv name of the ANSI code page in force.
std::string AnsiCodePageName();

// Bytes that are not valid in the code page become U+FFFD.
std::u16string MultiByteToWide(CodePage cp, std::string_view bytes);
// Characters the code page lacks become "?".
std::string WideToMultiByte(CodePage cp, std::u16string_view text);

// File names on this platform are UTF-8 whatever the locale says.
std::string ToNativePath(std::u16string_view path);
std::u16string FromNativePath(std::string_view path);
