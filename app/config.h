#pragma once
// The browser's copy of config.cfg in the data directory.
#include <cstddef>
#include <string>
#include <string_view>

// The path of config.cfg; empty until SetConfigPath.
extern std::u16string g_strConfigPath;
// The stored account, read once at start.
extern std::u16string g_strAccountName;
extern std::u16string g_strAccountPassword;

// Sets the path from the data directory, and also writes the file: [Version] ver is recorded
// at once, creating config.cfg when it is missing.
void SetConfigPath(std::u16string_view directory);
// Reads [Brisvanel] username and password; both stay empty without a file.
void LoadAccount();

// Turns the stored password form into the password: the shifted form (any "@" in it)
// loses its last three characters and 3 from every unit; the rest is Base64 of the
// password in the ANSI code page.
std::u16string DecodeStoredPassword(std::u16string_view stored);

// Reads a value of the browser's config.cfg as through a buffer of that many units.
std::u16string ReadConfigValue(std::u16string_view section, std::u16string_view key,
                               std::size_t bufferSize = 512);
