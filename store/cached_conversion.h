#pragma once
// What the service answered to one link conversion, as the list pages keep it for a while: a
// second look at the same item under the same promotion slot needs no request.
#include <cstdint>
#include <string>

struct CachedConversion {
    int64_t itemId = 0;
    std::u16string pid;  // the promotion slot converted for
    int64_t timeMs = 0;  // when the answer came: milliseconds since 1970 (UTC)
    // The conversion's status as the client gave it.
    int32_t code = 0;
    std::u16string message;
    std::u16string detail;
    std::u16string link;  // the chosen link; empty when there is none
    int32_t coupon = 0;   // whole yuan off with that link
    double rate = 0;      // the maximum commission rate, percent
};
