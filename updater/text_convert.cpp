/*
 * Prints a wide diagnostic text through DiagPrint after converting it with WideToAnsi.
 */
#include "updater/text_convert.h"

#include "platform/diag.h"

void PrintDiag(std::u16string_view text) { DiagPrint("%s", WideToAnsi(text).c_str()); }
