#pragma once
// Where the browser finds the maker's services, from the [Service] section of config.cfg
// with compiled-in defaults, and the [Debug] mode that turns on the request trace.
#include <string>

struct ServiceSettings {
    std::u16string session;      // host[:port], no scheme
    std::u16string api;          // host[:port]/v1
    std::u16string apiFallback;  // host[:port]/v1
    std::u16string home;         // home page URL
    std::u16string imageBase;    // scheme and host of the button images
    std::u16string caFile;       // trusted authorities for https instead of the system's
    std::u16string debugMode;
};

// Reads the browser's config.cfg; SetConfigPath must have run.
ServiceSettings LoadServiceSettings();
