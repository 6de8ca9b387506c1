#pragma once
// What the updater's window tests share: the application object with the updater's skin,
// bounded waits that keep the event loop running, and a stand-in browser process.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/stand_in_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/updater/test_files.h"

// Creates the application object once and loads the updater's skin.
void EnsureUpdaterApplication();

// A process named PelloraExplorer with a window of the browser's frame class, started from a
// copy of the stand-in program in `dir`. It notes each WM_CLOSE in CloseMarks(), refuses it
// as the browser's frame does while a tab is open, and stays until a signal ends it.
class FakeBrowser {
public:
    explicit FakeBrowser(const std::filesystem::path& dir);
    ~FakeBrowser();
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    std::string CloseMarks() const;
    // Whether the process has not ended.
    bool Running() const;
    // Waits (bounded) for the process to end: the signal that ended it, 0 when it exited by
    // itself, -1 when it is still running.
    int WaitEnded();

private:
    std::filesystem::path mark_;
    pid_t pid_ = -1;
};

// A throw-away installation directory (install/ and temp/ below the root) whose config.cfg
// points at the stand-in service; one stand-in serves the whole suite.
class InstallationTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    std::filesystem::path Install() const { return root_.path() / "install"; }
    std::filesystem::path Temp() const { return root_.path() / "temp"; }
    void WriteConfig(const std::string& version);

    static std::unique_ptr<StandInProcess> standIn_;
    TempDir root_;
};
