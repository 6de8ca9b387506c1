#include "tests/updater/window_test_support.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dui/controls/paint_manager_ui.h"
#include "tests/updater/test_files.h"
#include "updater/window/updater_skin.h"

// posix_spawn passes this environment on, so children also see the XDG_RUNTIME_DIR set below.
extern char** environ;

namespace fs = std::filesystem;

void EnsureUpdaterApplication() {
    static int argc = 1;
    static char name[] = "UpdaterWindowTest";
    static char* argv[] = {name, nullptr};
    // A function-local static initialised by a lambda runs the setup once, however many suites
    // call this.
    static const bool loaded = [] {
        // Windows are found by class through sockets in the runtime directory: a private one
        // keeps these tests and the programs they start apart from any other run.
        static TempDir runtime;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        CPaintManagerUI::SetInstance(argc, argv);
        LoadUpdaterSkin();
        return true;
    }();
    (void)loaded;
}

// The copy is overwritten so several browsers in one directory can be made in turn. The
// constructor waits, bounded, for the child to create "<mark>.ready", and ignores whether it
// appeared.
FakeBrowser::FakeBrowser(const fs::path& dir) : mark_(dir / "browser-closes.txt") {
    const fs::path program = dir / "PelloraExplorer";
    fs::copy_file(fs::path(PELLORA_BIN_DIR) / "FakePelloraBrowser", program,
                  fs::copy_options::overwrite_existing);
    const std::string path = program.string();
    const std::string mark = mark_.string();
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(mark.c_str()), nullptr};
    posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ);
    const fs::path ready = mark_.string() + ".ready";
    WaitUntil([&ready] { return fs::exists(ready); });
}

// Reaping after SIGKILL leaves no zombie; this is skipped once WaitEnded has already reaped the
// child and reset pid_.
FakeBrowser::~FakeBrowser() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string FakeBrowser::CloseMarks() const { return ReadFile(mark_); }

bool FakeBrowser::Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

// Only a signal is reported: a normal exit gives 0 whatever its exit code. Setting pid_ to -1
// keeps the destructor from killing a reaped id.
int FakeBrowser::WaitEnded() {
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    pid_ = -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::unique_ptr<StandInProcess> InstallationTest::standIn_;

void InstallationTest::SetUpTestSuite() {
    EnsureUpdaterApplication();
    standIn_ = std::make_unique<StandInProcess>();
}

void InstallationTest::TearDownTestSuite() { standIn_.reset(); }

void InstallationTest::SetUp() {
    standIn_->Reset();
    fs::create_directories(Install());
    fs::create_directories(Temp());
    WriteConfig("1.00");
}

void InstallationTest::WriteConfig(const std::string& version) {
    std::ofstream(Install() / "config.cfg")
        << "[Version]\r\nver=" << version << "\r\n[Update]\r\nserver=127.0.0.1:" << standIn_->port()
        << "\r\n";
}
