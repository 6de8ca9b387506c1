#pragma once
// Initialization files with the rules of the Windows private-profile functions:
// sections and keys match without regard to ASCII case and surrounding blanks, a value
// is trimmed and loses one pair of surrounding quotes, a missing file, section or key
// reads as the default, a write replaces the value in place and keeps every other line
// as it was. New files are written in the ANSI code page; a file that starts with a
// UTF-8 byte-order mark is read and written as UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

// At most bufferSize - 1 units of the value are returned, as through a buffer of that size.
std::u16string GetPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view defaultValue, std::u16string_view path,
                                       std::size_t bufferSize);

// Creates the file, section or key as needed, and leaves a file that already holds the value
// alone. The new file is written beside the old one, flushed and renamed over it, with the
// old file's mode and owner; writers in other processes wait for each other, so that none
// loses what another wrote. False, with errno set and the file untouched, when a text holds
// a CR or LF, when an existing file cannot be read (anything but "no such file"), or when the
// file cannot be written.
bool WritePrivateProfileString(std::u16string_view section, std::u16string_view key,
                               std::u16string_view value, std::u16string_view path);
