/*
 * Checks a noted gesture against its five-second lifetime and clears it on every check.
 */
#include "engine/internal/user_activation.h"

bool UserActivation::Consume(Clock::time_point now) {
    const bool active = last_ != Clock::time_point{} && now - last_ <= kLifetime && now >= last_;
    last_ = Clock::time_point{};
    return active;
}
