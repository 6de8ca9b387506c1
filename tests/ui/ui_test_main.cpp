// The window tests' program is also its own engine sub-process, as the browser is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cef_init.h"
#include "engine_test_support.h"
#include "paint_manager_ui.h"
#include "resource_manager.h"
#include "service_endpoints.h"

int main(int argc, char** argv) {
    const int subProcessCode = CefExecuteProcess(argc, argv);
    if (subProcessCode >= 0) return subProcessCode;

    // The engine keeps its storage under the application-data folder: a fresh one per run.
    char folder[] = "/tmp/ui-test-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The frame's session query must not leave the machine: nothing listens on port 1.
    SetServiceEndpoints(u"127.0.0.1:1", u"127.0.0.1:1/v1", u"127.0.0.1:1/v2");

    InitCef(&RecordMessageBox);
    CPaintManagerUI::SetInstance(argc, argv);
    LoadSkinResource(103);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CefShutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // As the browser does: the engine's threads are not torn down one by one.
    std::fflush(nullptr);
    _exit(result);
}
