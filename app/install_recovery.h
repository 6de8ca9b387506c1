#pragma once
// The browser's part in updates that could not finish: before it loads anything of its
// installation, it finishes or undoes an install that the end of the updater interrupted
// (platform/install_transaction.h).
#include <string>

// Recovers the installation beside the running program. When that changed the installation,
// the program it runs from may be gone or mixed with new files: it starts again from the
// installation with the same arguments and never returns. Call before anything else.
void RecoverInstallation(char** argv);

// The line that says what the recovery did, in this process or in the one that started it
// again; empty when there was nothing to recover.
std::u16string InstallRecoveryLine();
