// Downloads started by a page, through the frame and the client area to the download window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "engine/cef_webkit_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/ui/download_server.h"
#include "ui/client_ui.h"
#include "ui/download_wnd.h"
#include "ui/frame_wnd.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FrameDownloadTest, PageDownloadLinksEndInFinishedRows) {
    DownloadServer server;
    TempDir dir;
    BrowserSettings settings;
    settings.home = server.WideUrl("/page");
    settings.dataDir = dir.wide();
    settings.tempDir = dir.wide();
    std::vector<std::u16string> offered;
    DownloadDialogs dialogs;
    dialogs.askSavePath = [&](const SaveFileRequest& request) {
        offered.push_back(request.fileName);
        return dir.wide() + request.fileName;
    };
    auto* frame = new CFrameWnd(settings, std::move(dialogs));
    frame->Create(nullptr, u"Pellora浏览器", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0);
    ASSERT_NE(g_pDownloadWnd, nullptr);
    EXPECT_FALSE(g_pDownloadWnd->IsVisible()) << "created hidden";

    ASSERT_TRUE(WaitUntil([] {
        const TabInfo* tab = g_pClientUI->CurrentTab();
        return tab && tab->webkit->GetBrowserId() > 0;
    }));
    CCefWebkitUI* page = g_pClientUI->CurrentTab()->webkit;
    auto* list =
        static_cast<CListUI*>(g_pDownloadWnd->GetPaintManager().FindControl(u"list_download"));
    auto finished = [&](int index) {
        if (list->GetCount() <= index) return false;
        auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(index));
        return row->GetText(2) == u"完成";
    };

    // Clicks the link until its download is added: the page may still be on its way.
    auto click = [&](const std::u16string& id, size_t downloads) {
        auto next = std::chrono::steady_clock::now();
        return WaitUntil([&] {
            if (g_pDownloadWnd->Downloads().size() >= downloads) return true;
            if (std::chrono::steady_clock::now() >= next) {
                page->ExecuteJavaScript(u"document.getElementById('" + id + u"').click();");
                next += std::chrono::seconds(2);
            }
            return false;
        });
    };
    // An attachment answer: the engine suggests the name from the answer's header.
    ASSERT_TRUE(click(u"attachment", 1));
    ASSERT_TRUE(WaitUntil([&] { return finished(0); }));
    EXPECT_TRUE(g_pDownloadWnd->IsVisible());
    // A link with the download attribute: the name comes from the address.
    ASSERT_TRUE(click(u"attribute", 2));
    ASSERT_TRUE(WaitUntil([&] { return finished(1); }));

    EXPECT_EQ(offered, (std::vector<std::u16string>{u"report.xlsx", u"pictures.zip"}));
    EXPECT_EQ(Read(dir.path() / "report.xlsx"), FileBytes(120000));
    EXPECT_EQ(Read(dir.path() / "pictures.zip"), FileBytes(90000));

    // The navigation bar's button shows the window again after it was closed.
    g_pDownloadWnd->SendMessage(WM_CLOSE);
    ASSERT_FALSE(g_pDownloadWnd->IsVisible());
    frame->GetPaintManager().SendNotify(
        frame->GetPaintManager().FindControl(u"btn_navbar_download"), u"click");
    EXPECT_TRUE(g_pDownloadWnd->IsVisible());
}

}  // namespace
