#include "app/install_recovery.h"

#include <stdlib.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/folders.h"
#include "platform/install_transaction.h"

namespace {

// Carries the line into the process that the recovery starts again.
constexpr char kLineVariable[] = "PELLORA_INSTALL_RECOVERY";

std::u16string& RecoveryLine() {
    static std::u16string line;
    return line;
}

}  // namespace

void RecoverInstallation(char** argv) {
    if (const char* carried = getenv(kLineVariable)) {
        RecoveryLine() = FromNativePath(carried);
        unsetenv(kLineVariable);
        return;
    }
    const std::u16string installDir = ExecutableDirectory();
    const RecoveryReport report = RecoverInterruptedInstall(installDir);
    RecoveryLine() = report.line;
    if (report.line.empty()) return;
    DiagPrint(report.line + u"\n");
    if (report.result != RecoveryReport::Result::kFinished &&
        report.result != RecoveryReport::Result::kRolledBack) {
        return;
    }
    setenv(kLineVariable, ToNativePath(report.line).c_str(), 1);
    const std::string program = ToNativePath(installDir + u"PelloraExplorer");
    execv(program.c_str(), argv);
    // Without a program to start again this one goes on as it is.
    unsetenv(kLineVariable);
}

std::u16string InstallRecoveryLine() { return RecoveryLine(); }
