// What a site stored before the browser ended cleanly (a sign-in cookie, local storage) is there
// at the next start: the real program, run twice against a page server on 127.0.0.1.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

#include "tests/app/browser_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A site that signs the user in (a cookie kept for a day, an account in local storage), and
// a page that tells what it finds of both.
class SiteServer {
public:
    // The routes are added by a callback that captures this. server_ is the last member, so lock_
    // and the recorded fields are built before any route can run.
    SiteServer()
        : server_([this](httplib::Server& server, LoopbackServer&) { AddRoutes(server); }) {}

    std::string Url(const std::string& path) const { return server_.Url(path); }
    // When the sign-in page had stored both, if it has.
    std::optional<Clock::time_point> StoredAt() {
        // Every reader takes lock_, because the routes write these fields from the server's
        // threads.
        std::lock_guard<std::mutex> lock(lock_);
        return storedAt_;
    }
    bool Reported() {
        std::lock_guard<std::mutex> lock(lock_);
        return reported_;
    }
    std::string CookieSeen() {
        std::lock_guard<std::mutex> lock(lock_);
        return cookie_;
    }
    std::string StorageSeen() {
        std::lock_guard<std::mutex> lock(lock_);
        return storage_;
    }

private:
    void AddRoutes(httplib::Server& server) {
        server.Get("/sign-in", [](const httplib::Request&, httplib::Response& res) {
            // Max-Age of 86400 seconds is the one day, so the cookie is a persistent one that has
            // to come back from the profile on disk.
            res.set_header("Set-Cookie", "sid=signed-in; Max-Age=86400; Path=/");
            // The script stores the account first and only then requests /stored, so the time
            // recorded there comes after the storage write.
            res.set_content(
                "<html><body><script>localStorage.setItem('account', 'shop');"
                "fetch('/stored');</script></body></html>",
                "text/html");
        });
        server.Get("/stored", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(lock_);
            storedAt_ = Clock::now();
            res.set_content("ok", "text/plain");
        });
        // The cookie is taken from the request for this page. The page then reports what local
        // storage holds through /report, and String() makes a missing item arrive as the text
        // "null".
        server.Get("/account", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(lock_);
                cookie_ = req.get_header_value("Cookie");
            }
            res.set_content(
                "<html><body><script>fetch('/report?storage=' + "
                "encodeURIComponent(String(localStorage.getItem('account'))));"
                "</script></body></html>",
                "text/html");
        });
        server.Get("/report", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(lock_);
            storage_ = req.get_param_value("storage");
            reported_ = true;
            res.set_content("ok", "text/plain");
        });
    }

    std::mutex lock_;
    std::optional<Clock::time_point> storedAt_;
    bool reported_ = false;
    std::string cookie_;
    std::string storage_;
    LoopbackServer server_;
};

// The browser's close button, clicked through the X server.
void ClickCloseButton(pid_t) {
    // Finds the last visible window whose name matches, reads its geometry into X, Y, WIDTH and
    // the rest as shell variables, and clicks 14 pixels in from its top-right corner; the pid goes
    // unused.
    const std::string command =
        "wid=$(xdotool search --sync --onlyvisible --name 'Pellora' | tail -n 1) && "
        "eval \"$(xdotool getwindowgeometry --shell \"$wid\")\" && "
        "xdotool mousemove $((X + WIDTH - 14)) $((Y + 14)) click 1";
    // The result is ignored: if the click misses, StartBrowser kills the program in the end, and
    // the exit code of 0 that the case asserts is not met.
    [[maybe_unused]] const int result = std::system(command.c_str());
}

struct Ending {
    const char* name;
    bool onDisplay;  // needs the X server the test runs on
    void (*end)(pid_t);
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class SiteDataAcrossRestarts : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override {
        if (GetParam().onDisplay && !std::getenv("DISPLAY")) {
            GTEST_SKIP() << "needs an X server (its own CTest entry runs it under xvfb-run)";
        }
    }
    void WriteConfig(const std::string& home) {
        fs::create_directories(DataDir());
        std::ofstream(DataDir() / "config.cfg")
            << "[Service]\r\nsession=127.0.0.1:1\r\napi=127.0.0.1:1/v1\r\n"
               "api_fallback=127.0.0.1:1/v2\r\nhome="
            << home << "\r\n[Update]\r\nautocheck=0\r\n";
    }
    ProcessResult Run(const std::function<bool(const std::string&)>& ready) {
        std::vector<std::string> env = {"HOME=" + home_.path().string(), "LANG=C"};
        if (GetParam().onDisplay) {
            env.push_back("QT_QPA_PLATFORM=xcb");
            // DISPLAY and XAUTHORITY are passed on because the child gets only the environment
            // built here.
            env.push_back(std::string("DISPLAY=") + std::getenv("DISPLAY"));
            if (const char* auth = std::getenv("XAUTHORITY")) {
                env.push_back(std::string("XAUTHORITY=") + auth);
            }
        }
        return StartBrowser(env, ready, GetParam().end);
    }
    fs::path DataDir() const { return home_.path() / ".config" / "PelloraExplorer"; }

    TempDir home_;
    SiteServer site_;
};

TEST_P(SiteDataAcrossRestarts, WhatASiteStoredASecondBeforeTheEndIsThereAtTheNextStart) {
    WriteConfig(site_.Url("/sign-in"));
    // The run counts as ready only a full second after /stored was hit, so the browser is ended
    // shortly after the site stored its data.
    const ProcessResult first = Run([this](const std::string&) {
        const auto stored = site_.StoredAt();
        return stored && Clock::now() - *stored >= std::chrono::seconds(1);
    });
    ASSERT_TRUE(WasReady(first));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_TRUE(site_.StoredAt());

    // The same home directory and server are used, so the second start finds the first run's
    // profile; only the first page changes.
    WriteConfig(site_.Url("/account"));
    const ProcessResult second = Run([this](const std::string&) { return site_.Reported(); });
    ASSERT_TRUE(WasReady(second));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(site_.CookieSeen(), "sid=signed-in");
    EXPECT_EQ(site_.StorageSeen(), "shop");
}

// Both endings run the same two-start case, and the name function gives the cases the names
// Sigterm and CloseButton.
INSTANTIATE_TEST_SUITE_P(
    Endings, SiteDataAcrossRestarts,
    ::testing::Values(Ending{"Sigterm", false, [](pid_t pid) { kill(pid, SIGTERM); }},
                      Ending{"CloseButton", true, ClickCloseButton}),
    [](const ::testing::TestParamInfo<Ending>& row) { return std::string(row.param.name); });

}  // namespace
