// The engine tests' program is also its own engine sub-process, as the browser is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cef_init.h"
#include "engine_test_support.h"

int main(int argc, char** argv) {
    const int subProcessCode = CefExecuteProcess(argc, argv);
    if (subProcessCode >= 0) return subProcessCode;

    // The engine keeps its storage under the application-data folder: a fresh one per run.
    char folder[] = "/tmp/engine-test-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);

    // Listing the tests at build time runs this program without the test environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitCef(&RecordMessageBox);
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CefShutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // As the browser does: the engine's threads are not torn down one by one.
    std::fflush(nullptr);
    _exit(result);
}
