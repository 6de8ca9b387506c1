/*
 * OutputDebugString converts the text to the ANSI code page, ends it with a line feed if it lacks
 * one and writes it to standard error; DiagPrint passes a printf format to standard output.
 */
#include "platform/diag.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/ansi_text.h"
#include "platform/codepage.h"

void OutputDebugString(std::u16string_view text) {
    std::string line = WideToMultiByte(CodePage::Ansi, text);
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void DiagPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

// Passing the text as the argument of "%s" keeps any "%" inside it from being read as a directive.
void DiagPrint(std::u16string_view text) { DiagPrint("%s", WideToAnsi(text).c_str()); }
