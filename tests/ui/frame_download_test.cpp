// Downloads started by a page, through the frame and the client area to the download window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/controls/paint_manager_ui.h"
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

    // A report behind the sign-in: fetched again with the page's session and the page as
    // referer, so that it is the report and not the sign-in page.
    ASSERT_TRUE(click(u"members", 3));
    ASSERT_TRUE(WaitUntil([&] { return finished(2); }));
    // What only the page has: saved by the engine, in rows like the others.
    ASSERT_TRUE(click(u"data", 4));
    ASSERT_TRUE(WaitUntil([&] { return finished(3); }));
    ASSERT_TRUE(click(u"blob", 5));
    ASSERT_TRUE(WaitUntil([&] { return finished(4); }));

    EXPECT_EQ(offered, (std::vector<std::u16string>{u"report.xlsx", u"pictures.zip", u"orders.csv",
                                                    u"note.txt", u"made.txt"}));
    EXPECT_EQ(Read(dir.path() / "report.xlsx"), FileBytes(120000));
    EXPECT_EQ(Read(dir.path() / "pictures.zip"), FileBytes(90000));
    EXPECT_EQ(Read(dir.path() / "orders.csv"), FileBytes(50000));
    EXPECT_EQ(Read(dir.path() / "note.txt"), "hello data");
    EXPECT_EQ(Read(dir.path() / "made.txt"), "made in the page");

    // The navigation bar's button shows the window again after it was closed.
    g_pDownloadWnd->SendMessage(WM_CLOSE);
    ASSERT_FALSE(g_pDownloadWnd->IsVisible());
    frame->GetPaintManager().SendNotify(
        frame->GetPaintManager().FindControl(u"btn_navbar_download"), u"click");
    EXPECT_TRUE(g_pDownloadWnd->IsVisible());
}

TEST(FrameDownloadTest, QuittingWithRunningDownloadsAsksAndLeavesNoPartialFile) {
    DownloadServer server;
    TempDir dir;
    BrowserSettings settings;
    settings.home = u"about:blank";
    std::vector<std::u16string> questions;
    int answer = IDNO;
    DownloadDialogs dialogs;
    dialogs.askSavePath = [&](const SaveFileRequest& request) {
        return dir.wide() + request.fileName;
    };
    dialogs.messageBox = [&](const std::u16string& text, const std::u16string&, UINT) {
        questions.push_back(text);
        return answer;
    };
    auto* frame = new CFrameWnd(settings, std::move(dialogs));
    frame->Create(nullptr, u"Pellora浏览器", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0);
    ASSERT_TRUE(WaitUntil([] { return g_pClientUI->TabCount() == 1; }));
    CPaintManagerUI& pm = frame->GetPaintManager();

    // Nothing running: the close button ends without a question.
    server.CloseGate();
    g_pDownloadWnd->AddDownload(server.WideUrl("/slow?size=800000"), u"slow.bin");
    g_pDownloadWnd->AddDownload(server.WideUrl("/slow?size=800000"), u"slower.bin");
    ASSERT_TRUE(WaitUntil([] {
        for (const auto& record : g_pDownloadWnd->Downloads()) {
            if (record->receivedBytes == 0) return false;
        }
        return true;
    }));
    pm.SendNotify(pm.FindControl(u"closebtn"), u"click");
    EXPECT_EQ(questions, std::vector<std::u16string>{u"有2个下载正在进行，确定退出吗？"});
    EXPECT_EQ(g_pClientUI->TabCount(), 1) << "no: the browser stays";
    EXPECT_EQ(g_pDownloadWnd->RunningCount(), 2);

    answer = IDYES;
    pm.SendNotify(pm.FindControl(u"closebtn"), u"click");
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(g_pClientUI->TabCount(), 0);
    EXPECT_EQ(g_pDownloadWnd->RunningCount(), 0);
    // Neither partial file nor target: the stopped downloads left nothing.
    EXPECT_TRUE(fs::is_empty(dir.path()));
    server.OpenGate();
}

}  // namespace
