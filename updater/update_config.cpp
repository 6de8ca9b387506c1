/*
 * Reads single settings from config.cfg in the installation directory through the private-profile
 * reader, each with a fixed value buffer.
 */
#include "updater/update_config.h"

#include "platform/ini_file.h"

const char16_t kDefaultUpdateServer[] = u"update.brisvanel.com";

namespace {

constexpr std::size_t kValueBuffer = 512;

}  // namespace

std::u16string ReadInstalledVersion(const std::u16string& installDir) {
    // installDir is joined directly, so it must end in a separator.
    return GetPrivateProfileString(u"Version", u"ver", u"", installDir + u"config.cfg",
                                   kValueBuffer);
}

std::u16string ReadUpdateServer(const std::u16string& installDir) {
    return GetPrivateProfileString(u"Update", u"server", kDefaultUpdateServer,
                                   installDir + u"config.cfg", kValueBuffer);
}
