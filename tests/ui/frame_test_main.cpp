// The browser-window tests' program is also its own engine sub-process, as the browser is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cef_init.h"
#include "paint_manager_ui.h"
#include "resource_manager.h"
#include "resources.h"

int main(int argc, char** argv) {
    const int subProcessCode = CefExecuteProcess(argc, argv);
    if (subProcessCode >= 0) return subProcessCode;

    // The engine's storage and the window sockets: fresh folders per run.
    char folder[] = "/tmp/ui-frame-test-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    // Listing the tests at build time runs this program without the test environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitCef();
    CPaintManagerUI::SetInstance(argc, argv);
    CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
    ResourceData zip;
    if (FindResource(CPaintManagerUI::GetResourceDll(), 103, u"ZIPRES", &zip)) {
        CPaintManagerUI::SetResourceZip(zip.data, zip.size);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CefShutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // As the browser does: the engine's threads are not torn down one by one.
    std::fflush(nullptr);
    _exit(result);
}
