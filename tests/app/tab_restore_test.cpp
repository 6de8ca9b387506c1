// The open tabs after a kill, with real keys through an X server: the real program opens,
// closes and reopens tabs with Ctrl+T, typing, Enter, Ctrl+W and Ctrl+Shift+T, is killed with
// SIGKILL, and the next start shows them again; after a normal close it reopens nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "tests/app/browser_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Pages named by their path; counts the requests for each.
class PageServer {
public:
    PageServer()
        : server_([this](httplib::Server& server, LoopbackServer&) {
              server.set_keep_alive_timeout(1);
              server.Get(R"(/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
                  {
                      std::lock_guard<std::mutex> lock(lock_);
                      ++hits_[req.matches[1].str()];
                  }
                  // Every load reaches the server, also one from the history.
                  res.set_header("Cache-Control", "no-store");
                  res.set_content("<html><head><title>" + req.matches[1].str() +
                                      "</title></head><body>" + req.matches[1].str() +
                                      "</body></html>",
                                  "text/html");
              });
          }) {}
    std::string Url(const std::string& page) const { return server_.Url("/" + page); }
    int Hits(const std::string& page) {
        std::lock_guard<std::mutex> lock(lock_);
        return hits_[page];
    }

private:
    std::mutex lock_;
    std::map<std::string, int> hits_;
    LoopbackServer server_;
};

bool Xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// The window's title says that the current tab shows the page: its load has committed, so
// what is done to the tab now is done to that page, not to the address it was going to.
bool ShowsPage(const std::string& title) {
    const std::string wait = "timeout 20 xdotool search --sync --onlyvisible --name '^" + title +
                             " Pellora' >/dev/null 2>&1";
    return std::system(wait.c_str()) == 0;
}

// The browser's window has the keyboard: a click on its page, once the page is there.
bool FocusThePage(const std::string& title) {
    if (!ShowsPage(title)) return false;
    return std::system(
               "wid=$(xdotool search --sync --onlyvisible --name 'Pellora' | tail -n 1) && "
               "eval \"$(xdotool getwindowgeometry --shell \"$wid\")\" && "
               "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1 "
               ">/dev/null 2>&1") == 0;
}

// Types an address into the address box of the current tab (Ctrl+L first) and goes there.
bool GoTo(const std::string& url) {
    return Xdotool("key ctrl+l") && Xdotool("type --delay 20 '" + url + "'") &&
           Xdotool("key Return");
}

bool WaitFor(const std::function<bool()>& condition, int seconds = 20) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The "切换页面" (tab selected) lines the program printed, last one last.
std::string LastSelected(const std::string& output) {
    const std::string marker = "\xe5\x88\x87\xe6\x8d\xa2\xe9\xa1\xb5\xe9\x9d\xa2 key";
    const std::size_t at = output.rfind(marker);
    if (at == std::string::npos) return {};
    return output.substr(at, output.find('\n', at) - at);
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class TabRestore : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "needs an X server (its own CTest entry runs it under xvfb-run)";
        }
        fs::create_directories(DataDir());
        std::ofstream(DataDir() / "config.cfg")
            << "[Service]\r\nsession=127.0.0.1:1\r\napi=127.0.0.1:1/v1\r\n"
               "api_fallback=127.0.0.1:1/v2\r\nhome="
            << pages_.Url("home") << "\r\n[Update]\r\nautocheck=0\r\n";
    }
    std::vector<std::string> Environment() const {
        std::vector<std::string> env = {"HOME=" + home_.path().string(), "LANG=C",
                                        "QT_QPA_PLATFORM=xcb",
                                        std::string("DISPLAY=") + std::getenv("DISPLAY")};
        if (const char* auth = std::getenv("XAUTHORITY")) {
            env.push_back(std::string("XAUTHORITY=") + auth);
        }
        return env;
    }
    fs::path DataDir() const { return home_.path() / ".config" / "PelloraExplorer"; }
    std::string Session() const { return ReadFile(DataDir() / "session.json"); }

    TempDir home_;
    PageServer pages_;
};

TEST_F(TabRestore, TabsOpenedWithKeysComeBackAfterAKillButNotAfterANormalClose) {
    // First run: one tab with history, two more opened with Ctrl+T, one closed and reopened.
    // A step that fails ends the run at once, and the check below names it.
    std::string step;
    const ProcessResult first = StartBrowser(
        Environment(),
        [this, &step](const std::string&) {
            if (pages_.Hits("home") == 0) return false;
            const auto failed = [&step](const std::string& name, bool ok) {
                if (!ok) step = name;
                return !ok;
            };
            if (failed("a click on the home page", FocusThePage("home")) ||
                failed("typing the second address", GoTo(pages_.Url("second"))) ||
                failed("the second page's title", ShowsPage("second"))) {
                return true;
            }
            for (const std::string page : {"third", "fourth"}) {
                if (failed("Ctrl+T before the " + page, Xdotool("key ctrl+t")) ||
                    failed("typing the " + page + " address",
                           Xdotool("type --delay 20 '" + pages_.Url(page) + "'") &&
                               Xdotool("key Return")) ||
                    failed("the " + page + " page's title", ShowsPage(page))) {
                    return true;
                }
            }
            if (failed("Ctrl+W and Ctrl+Shift+T",
                       Xdotool("key ctrl+w") && Xdotool("key ctrl+shift+t") &&
                           WaitFor([this] { return pages_.Hits("fourth") == 2; }))) {
                return true;
            }
            // Written within a second of the last change.
            WaitFor([this] {
                const std::string session = Session();
                return Count(session, "\"url\"") == 3 &&
                       session.find(pages_.Url("fourth")) != std::string::npos &&
                       session.find("\"current\":2") != std::string::npos;
            });
            return true;
        },
        [](pid_t pid) { kill(pid, SIGKILL); });
    ASSERT_TRUE(WasReady(first));
    ASSERT_EQ(first.exitCode, -1) << "killed";
    ASSERT_TRUE(step.empty()) << "failed at: " << step << "\n" << first.output;
    ASSERT_EQ(pages_.Hits("fourth"), 2) << "the tabs were opened, closed and reopened";
    const std::string session = Session();
    ASSERT_EQ(Count(session, "\"url\""), 3) << session;
    ASSERT_NE(session.find("\"current\":2"), std::string::npos) << session;

    // Second run: the home page and the three tabs, the last one current; the tab with history
    // goes back to where it came from.
    const ProcessResult second = StartBrowser(Environment(), [this](const std::string& output) {
        if (pages_.Hits("fourth") < 3 || pages_.Hits("third") < 2 || pages_.Hits("second") < 2 ||
            LastSelected(output).empty()) {
            return false;
        }
        if (FocusThePage("fourth") && Xdotool("key ctrl+2") && Xdotool("key alt+Left")) {
            WaitFor([this] { return pages_.Hits("home") == 3; }, 10);
        }
        return true;
    });
    ASSERT_TRUE(WasReady(second));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(Count(second.output, "\xe6\x96\xb0\xe9\xa1\xb5\xe9\x9d\xa2 key"), 4) << second.output;
    EXPECT_EQ(pages_.Hits("home"), 3) << "the first run's, this run's home tab, and Alt+Left";

    // Third run, after the normal end of the second: the home page alone.
    const ProcessResult third = StartBrowser(Environment());
    ASSERT_TRUE(WasReady(third));
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_EQ(Count(third.output, "\xe6\x96\xb0\xe9\xa1\xb5\xe9\x9d\xa2 key"), 1) << third.output;
}

}  // namespace
