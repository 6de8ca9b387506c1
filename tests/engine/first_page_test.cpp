// The engine started ahead of the first browser: its renderer is up before the browser exists,
// the browser's first page takes it over, and the empty document it started with is no page
// to go back to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <set>
#include <sstream>

#include "engine/cef_init.h"
#include "tests/engine/engine_page_helpers.h"
#include "tests/support/file_text.h"

namespace {

pid_t ParentOf(pid_t pid) {
    std::istringstream stat(FileText("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    // pid (name) state ppid: the name has no blank in this program's processes.
    for (int i = 0; i < 3 && stat >> field;) ++i;
    pid_t parent = 0;
    stat >> parent;
    return parent;
}

bool IsOurZygote(pid_t pid) {
    return ParentOf(pid) == getpid() &&
           FileText("/proc/" + std::to_string(pid) + "/cmdline").find("--type=zygote") !=
               std::string::npos;
}

// This program's renderers: the engine's zygotes fork them (and they keep the zygote's command
// line).
std::set<pid_t> OurRenderers() {
    std::set<pid_t> renderers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (IsOurZygote(ParentOf(pid))) renderers.insert(pid);
    }
    return renderers;
}

TEST(FirstPage, TheFirstBrowserTakesOverTheRendererStartedBeforeIt) {
    const std::set<pid_t> before = OurRenderers();
    StartEngine();
    pid_t started = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (pid_t pid : OurRenderers()) {
            if (!before.count(pid)) started = pid;
        }
        return started != 0;
    })) << "no renderer started before the first browser";

    BrowserFixture fixture;
    const std::u16string url = ServerUrl16("/page?title=first");
    const auto browser = fixture.Open(url);
    ASSERT_TRUE(browser);
    ASSERT_TRUE(fixture.WaitLoaded(browser->GetIdentifier(), url));
    auto* view = static_cast<QWebEngineView*>(browser->GetHostWindow());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->page()->renderProcessPid(), started);
    EXPECT_EQ(RunScript(*browser, QStringLiteral("document.title")).toString(), "first");
    EXPECT_FALSE(browser->CanGoBack());
}

}  // namespace
