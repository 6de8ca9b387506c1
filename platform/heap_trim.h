#pragma once
// The heap keeps what a program freed for its own next allocations: after a closed tab, many
// megabytes that nothing uses. This hands the free memory back to the system a moment after
// the last of a burst of calls, on a thread of its own, so that a caller never waits for it.
// Any thread may call it.
#include <chrono>

void ReturnFreeHeapSoon(std::chrono::milliseconds delay = std::chrono::seconds(2));
