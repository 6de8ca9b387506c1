/*
 * Tests two process helpers of the updater: opening a script package that is not yet executable,
 * and stopping every process of one name. Sleepers are copies of /bin/sleep under a name unique to
 * this test process, started with posix_spawn and reaped with waitpid. A sleeper started while
 * SIGTERM is ignored stays ignoring it, which makes it the one that has to be ended by force.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/updater/test_files.h"
#include "updater/browser_stopper.h"
#include "updater/process_launch.h"

// Passed to posix_spawn so the sleepers inherit this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Waits up to ten seconds for the file to appear.
bool AppearsInTime(const fs::path& path) {
    // A steady clock, so a change of the wall clock cannot stretch or cut the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A long sleeper started from a copy of sleep(1) under the name. The name is this test's
// own: ending every PelloraExplorer of the user would reach other programs' tests too.
pid_t StartSleeper(const fs::path& dir, const std::string& name) {
    const fs::path program = dir / name;
    // Copied rather than linked, so the process runs under `name`, the name StopProcessesNamed
    // matches on.
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    return pid;
}

TEST(OpenPackageTest, ScriptPackageIsMadeExecutableAndStarted) {
    TempDir dir;
    const fs::path script = dir.path() / "setup.sh";
    std::ofstream(script) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n";
    // Read and write only, with no execute bit: the script can run only if OpenPackage sets that
    // bit itself.
    fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(OpenPackage(U16(script.string())));
    // The script starts on its own and takes time to run, so its marker file is polled for rather
    // than checked once.
    EXPECT_TRUE(AppearsInTime(dir.path() / "ran"));
}

TEST(StopProcessesNamedTest, AsksEveryProcessOfThatNameToEndThenEndsTheStubbornOnes) {
    TempDir dir;
    const std::string name = "PelloraStop" + std::to_string(getpid());
    const pid_t polite = StartSleeper(dir.path(), name);
    fs::create_directory(dir.path() / "other");
    // An ignored signal stays ignored in the program started.
    signal(SIGTERM, SIG_IGN);
    // Same name but in another directory: matching goes by name, not by path.
    const pid_t stubborn = StartSleeper(dir.path() / "other", name);
    signal(SIGTERM, SIG_DFL);
    // A longer name that starts with `name`: it must be left running, so matching is exact and not
    // by prefix.
    const pid_t spared = StartSleeper(dir.path(), name + "X");

    const auto start = std::chrono::steady_clock::now();
    // Two of the three sleepers match, so the count is 2.
    EXPECT_EQ(StopProcessesNamed(name, std::chrono::milliseconds(300)), 2);
    // The stubborn sleeper ignores SIGTERM, so the whole 300 ms grace runs out before the forced
    // end.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    const std::pair<pid_t, int> ends[] = {{polite, SIGTERM}, {stubborn, SIGKILL}};
    for (const auto& [pid, signal] : ends) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    }
    // Signal 0 only checks that the process still exists.
    EXPECT_EQ(kill(spared, 0), 0);
    kill(spared, SIGKILL);
    waitpid(spared, nullptr, 0);
}

}  // namespace
