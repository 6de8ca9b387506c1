#include "browser_entry.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "diag.h"
#include "startup.h"
#include "text_utils.h"

namespace {

std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        line += argv[i];
    }
    return line;
}

[[noreturn]] void ExitProcess(int code) {
    std::fflush(nullptr);
    // Like the original platform's process end: no destructor of the long-lived objects runs.
    _exit(code);
}

}  // namespace

int BrowserMain(int argc, char** argv) {
    DiagPrint("%s%s\n\n", WideToAnsi(u"CommandLine：").c_str(), CommandLine(argc, argv).c_str());
    PrepareDirectories();
    OpenProgramLog();
    LoadConfiguration();
    PrepareUpdaterCommand();
    DiagPrint("ExitProcess\n");
    ExitProcess(0);
}
