#pragma once
// The request trace: one "request_<date>.txt" a day in the log directory, written only
// while the debug mode text contains "debug" in any casing. Start-up sets both values
// before any request runs; they may be read from any thread.
#include <string>
#include <string_view>

void SetTraceDirectory(std::u16string_view directory);
std::u16string TraceDirectory();
void SetDebugMode(std::u16string_view mode);
bool IsDebugMode();

// Appends "time [thread id in hex] message" to today's trace file. Takes no lock: lines
// of concurrent requests may interleave. Never throws.
void Trace(std::u16string_view message);
// The same into the trace file of the given directory (an HTTP client keeps its own copy).
void Trace(std::u16string_view directory, std::u16string_view message);
