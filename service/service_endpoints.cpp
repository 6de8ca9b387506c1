/*
 * Holds the three service addresses as one struct behind a mutex. SetServiceEndpoints replaces all
 * three together, and each getter copies the whole struct under the lock before returning one
 * field.
 */
#include "service/service_endpoints.h"

#include <mutex>

namespace {

struct Endpoints {
    std::u16string sessionServer;
    std::u16string primaryApiBase;
    std::u16string fallbackApiBase;
};

std::mutex g_endpointsLock;
Endpoints g_endpoints;

// Each getter takes its own copy, so two getter calls made around a SetServiceEndpoints may return
// values from different sets.
Endpoints Current() {
    std::lock_guard<std::mutex> lock(g_endpointsLock);
    return g_endpoints;
}

}  // namespace

void SetServiceEndpoints(std::u16string_view sessionServer, std::u16string_view primaryApiBase,
                         std::u16string_view fallbackApiBase) {
    std::lock_guard<std::mutex> lock(g_endpointsLock);
    g_endpoints = Endpoints{std::u16string(sessionServer), std::u16string(primaryApiBase),
                            std::u16string(fallbackApiBase)};
}

std::u16string SessionServer() { return Current().sessionServer; }
std::u16string PrimaryApiBase() { return Current().primaryApiBase; }
std::u16string FallbackApiBase() { return Current().fallbackApiBase; }
