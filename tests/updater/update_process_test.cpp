#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

#include "dui/controls/control_ui.h"
#include "dui/core/window_api.h"
#include "tests/updater/window_test_support.h"
#include "updater/window/update_wnd.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char kUpdateMark[] = "\nPELLORA-UPDATE 1.01\n";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Where the controls of the updater's window lie: the same skin laid out in this process.
struct Spots {
    POINT start;
    POINT close;
    int width;  // the skin's, without the band in which the window draws its shadow
};

Spots FindSpots(const fs::path& scratch) {
    UpdateWndSetup setup;
    setup.installDir = U16(scratch.string() + "/");
    setup.tempDir = setup.installDir;
    CUpdateWnd window(setup);
    window.Create(nullptr, u"", 0x10CF0000, 0x100);
    auto center = [&window](const char16_t* name) {
        RECT rc{};
        WaitUntil([&] {
            rc = window.GetPaintManager().FindControl(name)->GetPos();
            return !IsRectEmpty(rc);
        });
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    };
    Spots spots{center(u"btn_start_update"), center(u"closebtn"),
                static_cast<int>(window.GetPaintManager().GetInitSize().cx)};
    window.SendMessage(WM_CLOSE);
    WaitUntil([&window] { return !IsWindow(window.GetHWND()); });
    return spots;
}

// An X server of its own on a free display, ended with its owner. Empty name() when it did
// not start.
class XvfbServer {
public:
    XvfbServer() {
        int numbers[2];
        if (pipe(numbers) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, numbers[1], 3);
        const char* argv[] = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                              "1024x768x24", "-nolisten",  "tcp", nullptr};
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) !=
            0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(numbers[1]);
        // Xvfb writes the display it took once it accepts clients.
        pollfd wait{numbers[0], POLLIN, 0};
        char text[16] = {};
        if (pid_ > 0 && poll(&wait, 1, 10000) == 1 && read(numbers[0], text, sizeof text - 1) > 0) {
            name_ = ":" + std::to_string(std::atoi(text));
        }
        close(numbers[0]);
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

void ClickAt(HWND window, POINT at) {
    SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    SendMessage(window, WM_LBUTTONDOWN, 1, MAKELPARAM(at.x, at.y));
    SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// The real updater program, started from a throw-away installation directory.
class UpdateProcessTest : public InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        UseProgram("Update");
    }
    // Installs that build of the updater as Update.
    void UseProgram(const std::string& name) {
        fs::copy_file(fs::path(PELLORA_BIN_DIR) / name, Install() / "Update",
                      fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // `variables` ("NAME=value") replace those of this process.
    void Start(const std::string& arguments, std::vector<std::string> variables = {}) {
        const std::string program = (Install() / "Update").string();
        std::vector<std::string> env = std::move(variables);
        env.push_back("TMPDIR=" + Temp().string());
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(env.begin(), env.end(),
                             [&name](const std::string& v) { return v.rfind(name, 0) == 0; })) {
                env.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        if (!arguments.empty()) argv.push_back(const_cast<char*>(arguments.c_str()));
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()),
                  0);
    }

    // The exit code, or -1 when the process did not end in time.
    int WaitExit(int timeoutMs = 30000) {
        int status = 0;
        if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeoutMs))
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The window refuses to close until the worker is done with the installation: clicks its
    // close button a fifth of a second apart until the program has ended with code 0 (30 s).
    bool CloseOnceDone(const std::function<void()>& clickClose) {
        for (int i = 0; i < 150; ++i) {
            clickClose();
            if (WaitExit(200) == 0) return true;
        }
        return false;
    }

    HWND WaitForWindow() {
        HWND window = nullptr;
        WaitUntil([&window] { return (window = FindWindow(u"PelloraUpdate")) != nullptr; });
        return window;
    }

    // Starts the updater with no arguments and clicks the spot in its window; the window, or
    // null when none came.
    HWND StartAndClick(POINT at) {
        Start("");
        HWND window = WaitForWindow();
        if (window) ClickAt(window, at);
        return window;
    }

    pid_t pid_ = -1;
};

TEST_F(UpdateProcessTest, AutoModeWithTheNewestVersionExitsAtOnceWithNoWindowLeft) {
    WriteConfig("1.01");
    Start("ver=&auto=1");
    EXPECT_EQ(WaitExit(), 0);
    EXPECT_EQ(FindWindow(u"PelloraUpdate"), nullptr);
}

TEST_F(UpdateProcessTest, ExitMessageEndsTheProcessWithCodeZero) {
    Start("");
    HWND window = WaitForWindow();
    ASSERT_NE(window, nullptr);
    PostMessage(window, WM_UPDATE_EXIT);
    EXPECT_EQ(WaitExit(), 0);
}

TEST_F(UpdateProcessTest, ClickInstallsEverythingTheRunningUpdaterIncluded) {
    // Built with the key the stand-in signs with: its signed package is taken.
    UseProgram("UpdateWithTestKey");
    const Spots spots = FindSpots(Temp());
    FakeBrowser browser(Install());
    HWND window = StartAndClick(spots.start);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(browser.WaitEnded(), SIGTERM);
    EXPECT_EQ(browser.CloseMarks(), "WM_CLOSE\n");
    // The package's last item.
    ASSERT_TRUE(WaitUntil([this] { return fs::is_directory(Install() / "plugins/empty"); }, 60000));
    EXPECT_EQ(ReadFile(Install() / "version.txt"), "1.01\n");
    EXPECT_TRUE(fs::exists(Install() / "docs/changelog.txt"));
    // The running updater is replaced by a rename, as everything else.
    EXPECT_TRUE(EndsWith(ReadFile(Install() / "Update"), kUpdateMark));
    EXPECT_EQ(fs::status(Install() / "Update").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);

    EXPECT_TRUE(CloseOnceDone([&] { ClickAt(window, spots.close); }));
}

TEST_F(UpdateProcessTest, ExitMessageDuringTheInstallationWaitsUntilItIsComplete) {
    UseProgram("UpdateWithTestKey");
    const Spots spots = FindSpots(Temp());
    FakeBrowser browser(Install());
    HWND window = StartAndClick(spots.start);
    ASSERT_NE(window, nullptr);
    // The browser is stopped once the new files are ready; the program then waits five
    // seconds for its files to be let go before it replaces them.
    ASSERT_EQ(browser.WaitEnded(), SIGTERM);
    ASSERT_FALSE(fs::exists(Install() / "version.txt"));
    PostMessage(window, WM_UPDATE_EXIT);
    EXPECT_EQ(WaitExit(), 0);
    EXPECT_EQ(ReadFile(Install() / "version.txt"), "1.01\n");
    EXPECT_TRUE(EndsWith(ReadFile(Install() / "Update"), kUpdateMark));
    EXPECT_FALSE(fs::exists(Install() / ".pellora-update"));
}

// As a marketer does it: the real program on a real X server, clicked with the mouse.
TEST_F(UpdateProcessTest, RealClicksOnAnXServerInstallAndClose) {
    if (Shell("command -v xdotool").empty())
        GTEST_SKIP() << "needs xdotool (scripts/install-deps.sh)";
    XvfbServer display;
    ASSERT_FALSE(display.name().empty());
    UseProgram("UpdateWithTestKey");
    const Spots spots = FindSpots(Temp());
    FakeBrowser browser(Install());
    Start("", {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb"});
    const std::string xdotool = "DISPLAY=" + display.name() + " timeout 30 xdotool ";
    const std::string window = Shell(
        xdotool + "search --sync --onlyvisible --name '软件更新 - Pellora浏览器' | head -n 1");
    ASSERT_FALSE(window.empty());
    // The window is wider than its skin by the band its shadow is drawn in, on either side.
    const int width = std::atoi(
        Shell(xdotool + "getwindowgeometry --shell " + window + " | sed -n 's/^WIDTH=//p'")
            .c_str());
    const int band = (width - spots.width) / 2;
    auto click = [&](POINT at) {
        return Shell(xdotool + "mousemove --window " + window + " " + std::to_string(at.x + band) +
                     " " + std::to_string(at.y + band) + " click 1 && echo clicked");
    };
    ASSERT_EQ(click(spots.start), "clicked");

    ASSERT_TRUE(WaitUntil([this] { return fs::exists(Install() / "docs/changelog.txt"); }, 60000));
    EXPECT_EQ(browser.WaitEnded(), SIGTERM);
    EXPECT_EQ(ReadFile(Install() / "version.txt"), "1.01\n");
    EXPECT_TRUE(
        WaitUntil([this] { return EndsWith(ReadFile(Install() / "Update"), kUpdateMark); }));
    EXPECT_TRUE(CloseOnceDone([&] { click(spots.close); }));
}

TEST_F(UpdateProcessTest, BuildWithAKeyRefusesAnUnsignedPackageAndLeavesTheBrowserRunning) {
    UseProgram("UpdateWithTestKey");
    ASSERT_TRUE(
        standIn_->Misbehave("path=/pellora-explorer&redirect=/pellora-explorer/answer/bare"));
    const Spots spots = FindSpots(Temp());
    FakeBrowser browser(Install());
    HWND window = StartAndClick(spots.start);
    ASSERT_NE(window, nullptr);

    // The package was fetched, refused and deleted with its directory.
    ASSERT_TRUE(WaitUntil([this] {
        return standIn_->Requests().find("/pellora-explorer/packages/pellora-update.zip") !=
                   std::string::npos &&
               fs::is_empty(Temp());
    }));
    EXPECT_FALSE(WaitUntil([&browser] { return !browser.CloseMarks().empty(); }, 1500));
    EXPECT_TRUE(browser.Running());
    EXPECT_FALSE(fs::exists(Install() / "version.txt"));
    ClickAt(window, spots.close);
    EXPECT_EQ(WaitExit(), 0);
}

}  // namespace
