#pragma once
// Whether the person at the keyboard just did something in a page: a click, a key, a touch in
// its view. What a page may only do on the user's behalf (a message box, an outside program)
// takes one such gesture, as the engine's own pop-up rule does; a gesture counts for a few
// seconds and for one action.
#include <chrono>

class UserActivation {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kLifetime{5};

    void Note(Clock::time_point now = Clock::now()) { last_ = now; }
    // True when a gesture of the last few seconds is still unused; it is used up then.
    bool Consume(Clock::time_point now = Clock::now());

private:
    Clock::time_point last_{};  // the epoch: none unused
};
