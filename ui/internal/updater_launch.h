#pragma once
// The browser's own look for updates: the updater beside it, started once and left alone.
#include <string>

// Starts the program detached with the command line and returns at once; a program that is
// missing or cannot start is one line in the program log. False then.
bool StartUpdater(const std::u16string& path, const std::u16string& params);
