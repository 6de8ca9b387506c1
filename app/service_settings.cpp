/*
 * Builds the service settings from the [Service] and [Debug] sections of config.cfg, filling unset
 * service addresses with compiled-in defaults.
 */
#include "app/service_settings.h"

#include "app/config.h"

namespace {

std::u16string ValueOr(std::u16string_view key, std::u16string_view fallback) {
    std::u16string value = ReadConfigValue(u"Service", key);
    // An empty value counts as unset, so a key written as "api=" still gets the default.
    return value.empty() ? std::u16string(fallback) : value;
}

}  // namespace

ServiceSettings LoadServiceSettings() {
    ServiceSettings s;
    s.session = ValueOr(u"session", u"session.brisvanel.com");
    s.api = ValueOr(u"api", u"api.brisvanel.com/v1");
    s.apiFallback = ValueOr(u"api_fallback", u"api2.brisvanel.com/v1");
    s.home = ValueOr(u"home", u"https://www.brisvanel.com/");
    s.imageBase = ValueOr(u"image_base", u"https://img.brisvanel.com");
    s.caFile = ReadConfigValue(u"Service", u"ca_file");
    s.debugMode = ReadConfigValue(u"Debug", u"mode");
    return s;
}
