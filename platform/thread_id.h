#pragma once
#include <cstdint>

// The kernel's id of the calling thread.
uint32_t CurrentThreadId();
