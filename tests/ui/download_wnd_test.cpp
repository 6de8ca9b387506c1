/*
 * Drives a real download window against a local test server, with every dialog replaced by a
 * recorder. askSavePath logs the request and answers a path in the test's temporary folder, or
 * empty to cancel. messageBox logs the call and returns answer_, and open logs its target. Tests
 * add downloads, then poll the row texts (name, size, progress, speed, links in columns 0 to 4)
 * until a state text appears. They act by sending the "link" notification a click would. One
 * server serves the whole suite, while each test gets its own window and folder.
 */
#include "ui/download_wnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/core/window_api.h"
#include "dui/resources/resource_manager.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/ui/download_server.h"

namespace {

namespace fs = std::filesystem;

// Column 4 of a row must equal one of these three strings exactly, one for each row state.
const std::u16string kRunningLinks =
    u"<a stopdown>停止</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";
const std::u16string kFinishedLinks =
    u"<a openfile>打开</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";
const std::u16string kFailedLinks =
    u"<a down_again>重新下载</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";

// Converts a UTF-8 path to UTF-16 through QString, so it can be compared with the paths the window
// hands out.
std::u16string Wide(const std::string& text) {
    return QString::fromStdString(text).toStdU16String();
}

// Reads a whole file as bytes; a missing file reads as an empty string.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs its setup once per process through the static initializer, whichever suite calls it first.
// XDG_RUNTIME_DIR is pointed at a temporary folder that lives as long as the process, before the
// application instance is made. argc and argv are static so they stay valid for the whole process.
void EnsureBrowserApplication() {
    static int argc = 1;
    static char name[] = "UiDownloadTest";
    static char* argv[] = {name, nullptr};
    static const bool loaded = [] {
        static TempDir runtime;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        CPaintManagerUI::SetInstance(argc, argv);
        LoadSkinResource(103);
        return true;
    }();
    (void)loaded;
}

// One recorded message box call.
struct Box {
    std::u16string text, caption;
    UINT flags;
};

class DownloadWndTest : public testing::Test {
protected:
    // The server is made once for the suite, only after the application exists.
    static void SetUpTestSuite() {
        EnsureBrowserApplication();
        server_ = new DownloadServer;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        DownloadDialogs dialogs;
        dialogs.askSavePath = [this](const SaveFileRequest& request) {
            requests_.push_back(request);
            // An empty answer stands for a cancelled dialog; CancelledDialogAddsNothing shows that
            // nothing is then added.
            if (saveAs_.empty()) return std::u16string();
            // The file is saved as saveAs_ in the test folder, not under the suggested name, so
            // most tests find "download.bin".
            return Wide((dir_.path() / saveAs_).string());
        };
        dialogs.messageBox = [this](const std::u16string& text, const std::u16string& caption,
                                    UINT flags) {
            boxes_.push_back({text, caption, flags});
            return answer_;
        };
        dialogs.open = [this](const std::u16string& target) {
            opened_.push_back(target);
            return true;
        };
        window_ = std::make_unique<CDownloadWnd>(std::move(dialogs));
        window_->Create(nullptr, u"Pellora浏览器 - 下载管理", 0, 0);
    }
    // Opening the gate first lets any transfer held by CloseGate reach its end, so the wait below
    // can finish.
    void TearDown() override {
        server_->OpenGate();
        // Every download ends before its folder goes.
        for (const auto& record : window_->Downloads()) {
            EXPECT_TRUE(WaitUntil([&] {
                // running is read under the record's own lock, the same one the transfer side
                // holds.
                std::lock_guard<std::mutex> guard(record->lock);
                return !record->running;
            }));
        }
    }

    // dynamic_cast gives null if the control is missing or of another type, which the first test
    // checks.
    CListUI* List() {
        return dynamic_cast<CListUI*>(window_->GetPaintManager().FindControl(u"list_download"));
    }
    CListTextElementUI* Row(int index) {
        return dynamic_cast<CListTextElementUI*>(List()->GetItemAt(index));
    }
    // Sends "link" for the row's link with that word, as a click on it does.
    void ClickLink(CListTextElementUI* row, const std::u16string& word) {
        // The link's index, not its text, travels in the notification, so the matching link is
        // found first by its content.
        for (int i = 0; i < row->GetLinkCount(); ++i) {
            if (*row->GetLinkContent(i) == word) {
                window_->GetPaintManager().SendNotify(row, u"link", static_cast<WPARAM>(i));
                return;
            }
        }
        ADD_FAILURE() << "no link " << QString::fromStdU16String(word).toStdString();
    }
    bool WaitForProgress(int row, const std::u16string& text) {
        return WaitUntil([&] { return Row(row)->GetText(2) == text; });
    }
    fs::path Saved(const std::string& name) const { return dir_.path() / name; }

    static DownloadServer* server_;
    TempDir dir_;
    std::unique_ptr<CDownloadWnd> window_;
    std::string saveAs_ = "download.bin";
    std::vector<SaveFileRequest> requests_;
    std::vector<Box> boxes_;
    int answer_ = IDYES;
    std::vector<std::u16string> opened_;
};

DownloadServer* DownloadWndTest::server_ = nullptr;

TEST_F(DownloadWndTest, StartsHiddenWithAnEmptyListUnderItsClassName) {
    EXPECT_FALSE(window_->IsVisible());
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->GetCount(), 0);
    // The window can be found by its class name and resolves to the window's own handle.
    EXPECT_EQ(FindWindow(u"PelloraExplorer Download"), window_->GetHWND());
}

TEST_F(DownloadWndTest, SuggestedNameIsPrefilledAndTheDownloadFinishes) {
    saveAs_ = "pack.zip";
    window_->AddDownload(server_->WideUrl("/files/pack.zip?size=500000"), u"pack.zip");
    // With a suggested name, the save request is made before AddDownload returns, so no wait is
    // needed.
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].title, u"保存文件");
    EXPECT_EQ(requests_[0].filterName, u"所有文件");
    EXPECT_EQ(requests_[0].filterPattern, u"*.*");
    EXPECT_EQ(requests_[0].fileName, u"pack.zip");
    EXPECT_EQ(requests_[0].bufferSize, 260u);
    EXPECT_EQ(requests_[0].owner, nullptr);
    // Adding a download shows the hidden window.
    EXPECT_TRUE(window_->IsVisible());

    ASSERT_EQ(List()->GetCount(), 1);
    CListTextElementUI* row = Row(0);
    // A row's user data is its record's key, which ties each link click back to its record.
    EXPECT_EQ(row->GetFixedHeight(), 50);
    EXPECT_EQ(row->GetUserData(), window_->Downloads()[0]->key);
    EXPECT_EQ(row->GetText(0), u" pack.zip");
    EXPECT_EQ(row->GetText(4), kRunningLinks);
    ASSERT_TRUE(WaitForProgress(0, u"完成"));
    // 500000 bytes is 500000/1048576 ≈ 0.48 MB, shown with one decimal as "0.5 MB".
    EXPECT_EQ(row->GetText(1), u"0.5 MB");
    EXPECT_EQ(row->GetText(3), u"");
    EXPECT_EQ(row->GetText(4), kFinishedLinks);
    EXPECT_EQ(Read(Saved("pack.zip")), FileBytes(500000));
}

// With no suggested name, the address is resolved first and the save request arrives later, hence
// the wait. The record then keeps the redirect's target url. One hit on the target shows the name
// was found without fetching the file twice.
TEST_F(DownloadWndTest, WithoutASuggestedNameTheRedirectIsResolvedFirst) {
    const int before = server_->Hits("/files/final-name.pdf");
    window_->AddDownload(server_->WideUrl("/redirect/final-name.pdf"), u"");
    ASSERT_TRUE(WaitUntil([this] { return requests_.size() == 1; }));
    EXPECT_EQ(requests_[0].fileName, u"final-name.pdf");
    ASSERT_TRUE(WaitForProgress(0, u"完成"));
    EXPECT_EQ(window_->Downloads()[0]->url, server_->WideUrl("/files/final-name.pdf"));
    EXPECT_EQ(server_->Hits("/files/final-name.pdf") - before, 1);
    EXPECT_EQ(Read(Saved("download.bin")), FileBytes(300000));
}

// The redirect is resolved away from the window's thread: a task posted to the window runs within
// 1000 ms while no save request has been made yet.
TEST_F(DownloadWndTest, ASlowRedirectLeavesTheWindowResponding) {
    window_->AddDownload(server_->WideUrl("/slow-redirect"), u"");
    // While the server takes its time, the window handles what comes.
    bool handled = false;
    ASSERT_TRUE(PostTask(window_->GetHWND(), [&handled] { handled = true; }));
    EXPECT_TRUE(WaitUntil([&handled] { return handled; }, 1000));
    EXPECT_TRUE(requests_.empty());
    ASSERT_TRUE(WaitUntil([this] { return requests_.size() == 1; }));
    EXPECT_EQ(requests_[0].fileName, u"late.bin");
    ASSERT_TRUE(WaitForProgress(0, u"完成"));
}

// A cancelled dialog leaves no record and no row, and the window stays hidden.
TEST_F(DownloadWndTest, CancelledDialogAddsNothing) {
    saveAs_.clear();
    window_->AddDownload(server_->WideUrl("/files/a.zip"), u"a.zip");
    EXPECT_EQ(requests_.size(), 1u);
    EXPECT_TRUE(window_->Downloads().empty());
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_FALSE(window_->IsVisible());
}

// A missing address and an empty answer both end failed, with the speed cleared and the restart
// link offered. The empty folder shows that no partial file was left.
TEST_F(DownloadWndTest, FailedTransfersOfferARestartAndLeaveNoFile) {
    window_->AddDownload(server_->WideUrl("/missing"), u"missing.html");
    window_->AddDownload(server_->WideUrl("/empty"), u"empty.bin");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(WaitForProgress(i, u"失败"));
        EXPECT_EQ(Row(i)->GetText(3), u"");
        EXPECT_EQ(Row(i)->GetText(4), kFailedLinks);
    }
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(DownloadWndTest, StopFailsTheRowAndRestartFetchesTheWholeFile) {
    const int before = server_->Hits("/slow");
    server_->CloseGate();
    window_->AddDownload(server_->WideUrl("/slow?size=800000"), u"slow.bin");
    // Running: the size, the percent and the speed in the refreshed forms.
    ASSERT_TRUE(WaitUntil([&] { return Row(0)->GetText(1) == u"0.8 MB"; }));
    ASSERT_TRUE(WaitUntil([&] { return Row(0)->GetText(2) != u"0%"; }));
    EXPECT_NE(Row(0)->GetText(3).find(u"B/S"), std::u16string::npos) << "the refreshed speed";
    EXPECT_EQ(Row(0)->GetText(4), kRunningLinks);
    // Stopping fails the row and removes what was written.
    ClickLink(Row(0), u"stopdown");
    ASSERT_TRUE(WaitForProgress(0, u"失败"));
    EXPECT_EQ(Row(0)->GetText(4), kFailedLinks);
    EXPECT_TRUE(fs::is_empty(dir_.path()));

    server_->OpenGate();
    // Restarting fetches the whole file again instead of resuming: the /slow path is hit twice and
    // the full 800000 bytes are saved.
    ClickLink(Row(0), u"down_again");
    ASSERT_TRUE(WaitForProgress(0, u"完成"));
    EXPECT_EQ(Read(Saved("download.bin")), FileBytes(800000));
    EXPECT_EQ(server_->Hits("/slow") - before, 2);
}

TEST_F(DownloadWndTest, FailedDownloadOverAnExistingFileKeepsIt) {
    // A failed download aimed at an existing file keeps its contents and adds no second file.
    std::ofstream(Saved("download.bin")) << "yesterday's report";
    window_->AddDownload(server_->WideUrl("/missing"), u"report.xlsx");
    ASSERT_TRUE(WaitForProgress(0, u"失败"));
    EXPECT_EQ(Read(Saved("download.bin")), "yesterday's report");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

// Two downloads of one url get distinct keys, and each row carries the key of its own record.
TEST_F(DownloadWndTest, TwoDownloadsOfOneUrlGetTwoKeysAndTwoRows) {
    saveAs_ = "first.bin";
    window_->AddDownload(server_->WideUrl("/files/same.bin"), u"same.bin");
    saveAs_ = "second.bin";
    window_->AddDownload(server_->WideUrl("/files/same.bin"), u"same.bin");
    ASSERT_EQ(window_->Downloads().size(), 2u);
    EXPECT_NE(window_->Downloads()[0]->key, window_->Downloads()[1]->key);
    EXPECT_EQ(Row(0)->GetUserData(), window_->Downloads()[0]->key);
    EXPECT_EQ(Row(1)->GetUserData(), window_->Downloads()[1]->key);
    ASSERT_TRUE(WaitForProgress(0, u"完成"));
    ASSERT_TRUE(WaitForProgress(1, u"完成"));
    EXPECT_EQ(Read(Saved("first.bin")), FileBytes(300000));
    EXPECT_EQ(Read(Saved("second.bin")), FileBytes(300000));
}

TEST_F(DownloadWndTest, OpenLinksHandTheFileAndItsFolderToTheDesktop) {
    window_->AddDownload(server_->WideUrl("/files/a.zip"), u"a.zip");
    ASSERT_TRUE(WaitForProgress(0, u"完成"));
    // The open links pass the saved file, then its folder, to the open dialog, in click order.
    ClickLink(Row(0), u"openfile");
    ClickLink(Row(0), u"opendir");
    const std::u16string path = Wide(Saved("download.bin").string());
    EXPECT_EQ(opened_, (std::vector<std::u16string>{path, Wide(dir_.path().string())}));
}

TEST_F(DownloadWndTest, DeleteAsksFirstAndNoKeepsEverything) {
    window_->AddDownload(server_->WideUrl("/files/a.zip"), u"a.zip");
    ASSERT_TRUE(WaitForProgress(0, u"完成"));
    // Answering no to the question keeps the file, the record and the row; answering yes removes
    // all three.
    answer_ = IDNO;
    ClickLink(Row(0), u"delfile");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, u"确定删除文件“ download.bin”吗？");
    EXPECT_EQ(boxes_[0].caption, u"提示");
    EXPECT_EQ(boxes_[0].flags, 36u);
    EXPECT_TRUE(fs::exists(Saved("download.bin")));
    EXPECT_EQ(window_->Downloads().size(), 1u);
    EXPECT_EQ(List()->GetCount(), 1);

    answer_ = IDYES;
    ClickLink(Row(0), u"delfile");
    EXPECT_FALSE(fs::exists(Saved("download.bin")));
    EXPECT_TRUE(window_->Downloads().empty());
    EXPECT_EQ(List()->GetCount(), 0);
}

TEST_F(DownloadWndTest, DeletingARunningDownloadStopsItBeforeItsRecordGoes) {
    server_->CloseGate();
    window_->AddDownload(server_->WideUrl("/slow?size=800000"), u"slow.bin");
    // A weak_ptr watches the record without keeping it alive, so its expiry shows when the last
    // owner let go.
    std::weak_ptr<DownloadInfo> record = window_->Downloads()[0];
    // Waits until bytes arrive, so the delete below hits a transfer that is really running.
    ASSERT_TRUE(WaitUntil([&] {
        const auto running = record.lock();
        return running && running->receivedBytes > 0;
    }));
    // Deleting a running download removes the row and the record at once, while the gate is still
    // closed.
    ClickLink(Row(0), u"delfile");
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_TRUE(window_->Downloads().empty());
    // The thread ends by the stop, not by the gate, and lets its record go last.
    ASSERT_TRUE(WaitUntil([&] { return record.expired(); }));
    // The partial file is gone too.
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(DownloadWndTest, LinkOfARowWithoutRecordSaysSo) {
    // A row whose key matches no record; its link must end in the error box, with nothing opened.
    auto* stray = new CListTextElementUI;
    stray->SetUserData(u"no-such-key");
    List()->Add(stray);
    stray->SetText(4, kFinishedLinks);
    ClickLink(stray, u"openfile");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, u"获取下载信息失败");
    EXPECT_EQ(boxes_[0].caption, u"错误");
    EXPECT_EQ(boxes_[0].flags, 0u);
    EXPECT_TRUE(opened_.empty());
}

// The close button, Esc and WM_CLOSE only hide the window, and its handle stays valid. Only Esc
// needs a wait; the other two hide before returning.
TEST_F(DownloadWndTest, CloseButtonEscAndCloseRequestsOnlyHide) {
    window_->ShowDownloadWindow();
    ASSERT_TRUE(window_->IsVisible());
    window_->GetPaintManager().SendNotify(window_->GetPaintManager().FindControl(u"closebtn"),
                                          u"click");
    EXPECT_FALSE(window_->IsVisible());

    window_->ShowDownloadWindow();
    window_->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !window_->IsVisible(); }));
    EXPECT_TRUE(IsWindow(window_->GetHWND()));

    window_->ShowDownloadWindow();
    window_->SendMessage(WM_CLOSE);
    EXPECT_FALSE(window_->IsVisible());
    EXPECT_TRUE(IsWindow(window_->GetHWND()));
}

}  // namespace
