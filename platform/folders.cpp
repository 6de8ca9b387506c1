/*
 * Locates folders from environment variables and from the /proc/self/exe link. Native UTF-8 paths
 * are converted to UTF-16, and WithSlash gives each non-empty directory a trailing "/".
 */
#include "platform/folders.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/codepage.h"

namespace {

std::u16string WithSlash(std::u16string path) {
    if (!path.empty() && path.back() != u'/') path += u'/';
    return path;
}

std::u16string FromEnv(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value && *value ? FromNativePath(value) : std::u16string();
}

}  // namespace

std::u16string AppDataFolder() {
    std::u16string xdg = FromEnv("XDG_CONFIG_HOME");
    if (!xdg.empty()) return WithSlash(xdg);
    std::u16string home = FromEnv("HOME");
    if (!home.empty()) return WithSlash(home) + u".config/";
    return {};
}

std::u16string TempPath() {
    std::u16string tmp = FromEnv("TMPDIR");
    return WithSlash(tmp.empty() ? u"/tmp" : tmp);
}

std::u16string ExecutablePath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminating null, so only the n bytes it reports form the path.
    if (n <= 0) return {};
    return FromNativePath(std::string(buffer, static_cast<std::size_t>(n)));
}

std::u16string ExecutableDirectory() {
    std::u16string path = ExecutablePath();
    std::size_t slash = path.rfind(u'/');
    // The slash is kept: "/usr/bin/app" gives "/usr/bin/".
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}
