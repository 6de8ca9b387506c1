#pragma once
// Where the affiliate service lives: host[:port] without scheme, so requests go over plain
// HTTP. Start-up sets them from the configuration; any thread may read them.
#include <string>
#include <string_view>

void SetServiceEndpoints(std::u16string_view sessionServer, std::u16string_view primaryApiBase,
                         std::u16string_view fallbackApiBase);
std::u16string SessionServer();    // a host name alone
std::u16string PrimaryApiBase();   // host + "/v1"
std::u16string FallbackApiBase();  // another host + "/v1"
