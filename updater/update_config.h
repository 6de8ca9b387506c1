#pragma once
// The updater's settings in "config.cfg" of its installation directory. It never writes
// the file.
#include <string>

// The update server when the file names none.
extern const char16_t kDefaultUpdateServer[];

// [Version] ver; empty when the file or key is missing.
std::u16string ReadInstalledVersion(const std::u16string& installDir);
// [Update] server, host[:port] without scheme; the default when missing.
std::u16string ReadUpdateServer(const std::u16string& installDir);
