#pragma once
// Starting programs that outlive the updater: each runs in a session of its own.
#include <string>

// A package that is a program (an ELF file or a "#!" script) is made executable and
// started directly; anything else goes to the desktop's opener.
bool OpenPackage(const std::u16string& path);
