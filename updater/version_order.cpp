#include "updater/version_order.h"

#include <cstdint>

namespace {

// The number at the start of the next part, which the view then no longer holds.
uint64_t TakePart(std::u16string_view& text) {
    const std::size_t dot = text.find(u'.');
    const std::u16string_view part = text.substr(0, dot);
    text = dot == std::u16string_view::npos ? std::u16string_view() : text.substr(dot + 1);
    uint64_t number = 0;
    for (char16_t c : part) {
        if (c < u'0' || c > u'9') break;
        // Past 19 digits the part is as large as any version needs.
        if (number > UINT64_MAX / 10 - 9) return UINT64_MAX;
        number = number * 10 + static_cast<uint64_t>(c - u'0');
    }
    return number;
}

}  // namespace

bool IsNewerVersion(std::u16string_view candidate, std::u16string_view current) {
    while (!candidate.empty() || !current.empty()) {
        const uint64_t a = TakePart(candidate);
        const uint64_t b = TakePart(current);
        if (a != b) return a > b;
    }
    return false;
}
