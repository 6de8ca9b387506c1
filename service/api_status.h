#pragma once
#include <cstdint>
#include <string>

// The result of every affiliate request.
struct ApiStatus {
    // 0 success; 1 the service refused or answered without the expected content;
    // 2 no answer; 3 unreadable answer; 5 the service rejected the session.
    int32_t code = 0;
    std::u16string message;  // Chinese text for the user
    std::u16string detail;   // the service's own error text (link conversion only)
};
