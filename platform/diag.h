#pragma once
// Diagnostic trace. Nothing in the program depends on it.
#include <string_view>

// One line to standard error, where a debugger's output would go.
void OutputDebugString(std::u16string_view text);
// printf to standard output, flushed at once so that lines survive a crash or a kill.
void DiagPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text as it stands, in the ANSI code page, the same way.
void DiagPrint(std::u16string_view text);
