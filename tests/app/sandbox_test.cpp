// The renderers run in the engine's sandbox when the system allows it: the real program run as
// an unprivileged user, its renderer found among its processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/cef_settings.h"
#include "tests/app/browser_process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

TEST(RendererSandbox, OnlyForAnUnprivilegedUserWithUserNamespacesAndNotTurnedOff) {
    struct Row {
        bool root, disabledFromOutside, userNamespaces, possible;
    } rows[] = {
        {false, false, true, true},
        {true, false, true, false},
        {false, true, true, false},
        {false, false, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RendererSandboxPossible(row.root, row.disabledFromOutside, row.userNamespaces),
                  row.possible)
            << row.root << row.disabledFromOutside << row.userNamespaces;
    }
}

// A process of the user running the program whose system calls the sandbox filters, in user
// and process namespaces of its own: a sandboxed renderer.
bool SandboxedRendererOf(uid_t user) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != user) continue;
        if (ReadFile(entry.path() / "cmdline").find("PelloraExplorer") == std::string::npos) {
            continue;
        }
        const std::string status = ReadFile(entry.path() / "status");
        std::error_code error;
        const auto own = fs::read_symlink(entry.path() / "ns/user", error);
        const auto ours = fs::read_symlink("/proc/self/ns/user", error);
        if (status.find("Seccomp:\t2") != std::string::npos && own != ours) return true;
    }
    return false;
}

TEST(RendererSandbox, AnUnprivilegedUsersBrowserRunsItsRenderersSandboxed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the browser as another user";
    const std::string exe = std::string(PELLORA_BIN_DIR) + "/PelloraExplorer";
    TempDir home;
    fs::permissions(home.path(), fs::perms::all);
    const fs::path data = home.path() / ".config" / "PelloraExplorer";
    fs::create_directories(data);
    std::ofstream(home.path() / "page.html") << "<html><body>sandboxed</body></html>";
    std::ofstream(data / "config.cfg")
        << "[Service]\r\nsession=127.0.0.1:1\r\napi=127.0.0.1:1/v1\r\napi_fallback=127.0.0.1:1/v2"
           "\r\nhome=file://"
        << (home.path() / "page.html").string() << "\r\n[Update]\r\nautocheck=0\r\n";
    for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
        fs::permissions(entry.path(), fs::perms::all);
    }
    bool sandboxed = false;
    const ProcessResult run = StartBrowser(
        {"HOME=" + home.path().string(), "LANG=C"},
        [&sandboxed](const std::string&) {
            sandboxed = SandboxedRendererOf(kNobody);
            return sandboxed;
        },
        {}, kNobody);
    // 126: the switch to that user failed; 127: that user cannot run the program's file.
    if (run.exitCode == 126 || run.exitCode == 127) {
        GTEST_SKIP() << "the program cannot run as an unprivileged user here (" << exe << ")";
    }
    EXPECT_TRUE(sandboxed) << run.output;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.find("renderer sandbox off"), std::string::npos);
}

}  // namespace
