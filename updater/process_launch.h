#pragma once
// Starting programs that outlive the updater: each runs in a session of its own.
#include <string>

// A package that is a program (an ELF file or a "#!" script) is made executable and
// started directly; anything else goes to the desktop's opener.
bool OpenPackage(const std::u16string& path);

// Runs the shell command after a delay as long as `pings` echo requests a second apart
// would take, through /bin/sh.
// Linux: nothing is pinged; a detached shell sleeps pings - 1 seconds, then runs the command.
bool RunDelayedCommand(const std::u16string& command, int pings);

// The copy that repeats the installation after the updater has ended: everything below
// the unpack directory, empty directories included, over the installation directory,
// overwriting. Both paths are quoted for the shell.
std::u16string DeferredCopyCommand(const std::u16string& unpackDir,
                                   const std::u16string& installDir);

// Text as one single-quoted shell word.
std::u16string ShellQuote(const std::u16string& text);
