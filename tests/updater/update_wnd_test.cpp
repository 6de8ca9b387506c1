#include "updater/window/update_wnd.h"

#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <csignal>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "dui/controls/button_ui.h"
#include "dui/controls/label_ui.h"
#include "dui/controls/progress_ui.h"
#include "dui/core/window_api.h"
#include "platform/install_journal.h"
#include "tests/updater/window_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::u16string kWaiting = u"等待操作...\r\n";

class UpdateWndTest : public InstallationTest {
protected:
    // Creates the window as the program does; the browser is really stopped on request, or
    // by `stopBrowser` when one is given.
    CUpdateWnd* Open(const std::u16string& arguments, bool stopRealBrowser = false,
                     std::function<void()> stopBrowser = {},
                     std::chrono::milliseconds checkTimeout = std::chrono::seconds(30)) {
        UpdateWndSetup setup;
        setup.commandLine = u"/opt/pellora/Update" + (arguments.empty() ? u"" : u" " + arguments);
        setup.installDir = U16(Install().string() + "/");
        setup.tempDir = U16(Temp().string() + "/");
        setup.checkTimeout = checkTimeout;
        setup.actions = UpdateWndSetupForThisProcess(0, nullptr).actions;
        if (stopBrowser) {
            setup.actions.stopBrowser = std::move(stopBrowser);
        } else if (!stopRealBrowser) {
            setup.actions.stopBrowser = [this] { ++stops_; };
        }
        setup.actions.settle = std::chrono::milliseconds(0);
        window_ = std::make_unique<CUpdateWnd>(std::move(setup));
        window_->Create(nullptr, u"软件更新 - Pellora浏览器", 0x10CF0000, 0x100);
        return window_.get();
    }

    // The check answers with this package of the stand-in.
    bool OfferPackage(const std::string& path) {
        return standIn_->Misbehave(
            "path=/pellora-explorer&body={\"status\":201,\"text\":\"notes\",\"downurl\":"
            "\"http://127.0.0.1:" +
            std::to_string(standIn_->port()) + "/pellora-explorer/" + path + "\"}");
    }

    template <typename T = CControlUI>
    T* Find(const char16_t* name) {
        return dynamic_cast<T*>(window_->GetPaintManager().FindControl(name));
    }
    std::u16string Text(const char16_t* name) { return Find(name)->GetText(); }
    bool Gone() { return !IsWindow(window_->GetHWND()); }
    void Click(const char16_t* name) { Find(name)->Activate(); }

    std::unique_ptr<CUpdateWnd> window_;
    int stops_ = 0;
};

TEST_F(UpdateWndTest, StartedWithoutArgumentsWaitsForTheUser) {
    Open(u"");
    EXPECT_EQ(Text(u"richedit_text"), kWaiting);
    EXPECT_EQ(Text(u"btn_start_update"), u"检测更新");
    EXPECT_TRUE(Find(u"btn_start_update")->IsEnabled());
    EXPECT_EQ(Find<CProgressUI>(u"progress_download")->GetValue(), 1);
    EXPECT_FALSE(WaitUntil([this] { return Gone(); }, 300));
    EXPECT_EQ(standIn_->Requests(), "[]");
}

struct AutoRow {
    const char* config;
    std::u16string arguments;
    bool closes;
};

TEST_F(UpdateWndTest, AutoModeClosesWhenThereIsNothingToInstall) {
    const AutoRow rows[] = {
        {"1.01", u"auto=1", true},
        // The empty ver leaves the configured version, which is the newest.
        {"1.01", u"ver=&auto=1", true},
        {"1.00", u"ver=1.01&auto=1", true},
        {"1.00", u"ver=1.00&auto=1", false},
        // Not "1" exactly: no check at all.
        {"1.01", u"auto=1 ", false},
    };
    for (const AutoRow& row : rows) {
        SCOPED_TRACE(QString::fromStdU16String(row.arguments).toStdString());
        WriteConfig(row.config);
        Open(row.arguments);
        EXPECT_EQ(WaitUntil([this] { return Gone(); }, row.closes ? 10000 : 300), row.closes);
        if (!row.closes) window_->SendMessage(WM_CLOSE);
    }
}

TEST_F(UpdateWndTest, AutoModeThatFindsAnUpdateShowsItAndInstallsOnTheFirstClick) {
    Open(u"ver=1.00&auto=1");
    // The tip comes first, then the button.
    ASSERT_TRUE(WaitUntil([this] { return Text(u"btn_start_update") == u"立即更新"; }));
    EXPECT_EQ(Text(u"label_tips"), u"发现新版本，请更新！");
    EXPECT_TRUE(WaitUntil([this] {
        return Text(u"richedit_text") ==
               u"1. 修复了优惠券按钮的显示问题\r\n2. 下载管理器支持断点续传\r\n\r\n";
    }));
    standIn_->Reset();
    Click(u"btn_start_update");
    EXPECT_FALSE(Find(u"btn_start_update")->IsEnabled());
    ASSERT_TRUE(WaitUntil([this] { return Text(u"btn_start_update") == u"更新成功！"; }));
    EXPECT_EQ(stops_, 1);
    // No second check: the click went straight to the package.
    EXPECT_EQ(standIn_->Requests().find("\"/pellora-explorer\""), std::string::npos);
}

TEST_F(UpdateWndTest, CheckWithoutUpdateDisablesTheButtonForGood) {
    WriteConfig("1.01");
    Open(u"");
    Click(u"btn_start_update");
    EXPECT_FALSE(Find(u"btn_start_update")->IsEnabled());
    ASSERT_TRUE(WaitUntil([this] { return Text(u"label_tips") == u"当前版本已经是最新的了！"; }));
    EXPECT_TRUE(
        WaitUntil([this] { return Text(u"richedit_text") == u"当前版本已经是最新的了！\r\n"; }));
    EXPECT_FALSE(Find(u"btn_start_update")->IsEnabled());
    EXPECT_FALSE(Find(u"btn_start_update")->Activate());
}

TEST_F(UpdateWndTest, CheckAgainstADrippingServerLeavesTheWindowAndEndsAtItsDeadline) {
    // Twice: the redirect walk asks first, then the request itself.
    ASSERT_TRUE(
        standIn_->Misbehave("path=/pellora-explorer&redirect=/pellora-explorer/drip&times=2"));
    Open(u"", false, {}, std::chrono::seconds(3));
    Click(u"btn_start_update");
    // The click is over while the server is still dripping: the window goes on working.
    EXPECT_FALSE(Find(u"btn_start_update")->IsEnabled());
    EXPECT_TRUE(
        WaitUntil([this] { return Text(u"label_tips") == u"正在检测是否有更新版本..."; }, 1000));
    window_->AppendLog(u"still here");
    EXPECT_TRUE(WaitUntil([this] { return Text(u"richedit_text") == u"still here\r\n"; }, 1000));
    EXPECT_EQ(Text(u"label_tips"), u"正在检测是否有更新版本...");
    // The deadline ends the check, and a failed check may be tried again.
    ASSERT_TRUE(WaitUntil(
        [this] {
            return Text(u"label_tips") == u"网络错误，查询更新返回Json数据异常，请稍候再试！";
        },
        20000));
    ASSERT_TRUE(WaitUntil([this] { return Find(u"btn_start_update")->IsEnabled(); }));
    Click(u"btn_start_update");
    EXPECT_TRUE(WaitUntil([this] { return Text(u"btn_start_update") == u"更新成功！"; }, 30000));
}

TEST_F(UpdateWndTest, LogLinesFromTwoThreadsKeepTheirOrder) {
    Open(u"");
    auto writer = [this](char16_t tag) {
        for (int i = 0; i < 300; ++i)
            window_->AppendLog(tag + std::u16string(u":") + U16(std::to_string(i)));
    };
    std::thread a(writer, u'a');
    std::thread b(writer, u'b');
    a.join();
    b.join();
    ASSERT_TRUE(WaitUntil([this] { return Text(u"richedit_text").size() > 3000; }));
    const std::u16string text = Text(u"richedit_text");
    for (char16_t tag : {u'a', u'b'}) {
        std::size_t at = 0;
        for (int i = 0; i < 300; ++i) {
            at = text.find(tag + std::u16string(u":") + U16(std::to_string(i)) + u"\r\n", at);
            ASSERT_NE(at, std::u16string::npos) << char(tag) << i;
        }
    }
}

TEST_F(UpdateWndTest, ClickInstallsWithProgressAndStopsTheBrowserWithSigterm) {
    FakeBrowser browser(root_.path());
    // Slowly, so that the progress bar can be watched.
    ASSERT_TRUE(OfferPackage("slow/pellora-update.zip"));
    Open(u"", true);
    std::set<int> seen;
    auto* progress = Find<CProgressUI>(u"progress_download");
    Click(u"btn_start_update");
    ASSERT_TRUE(WaitUntil(
        [&] {
            seen.insert(progress->GetValue());
            return Text(u"btn_start_update") == u"更新成功！";
        },
        60000));
    EXPECT_EQ(browser.CloseMarks(), "WM_CLOSE\n");
    // It refused the close request, as the frame does with a tab open, and ended cleanly
    // on SIGTERM before any forced end.
    EXPECT_EQ(browser.WaitEnded(), SIGTERM);
    EXPECT_GE(seen.size(), 4u);
    EXPECT_EQ(*seen.rbegin(), 100);
    // The worker sets the button and the tip one after the other.
    EXPECT_TRUE(WaitUntil([this] {
        return Text(u"label_tips") == u"已经更新完成！请关闭本窗口，重新打开Pellora浏览器！";
    })) << QString::fromStdU16String(Text(u"label_tips")).toStdString();
    EXPECT_EQ(Find<CLabelUI>(u"label_tips")->GetTextColor(), 0x0037BA0Cu);
    EXPECT_TRUE(WaitUntil([this] {
        return Text(u"richedit_text").find(u"更新完成，请关闭本窗口，重新打开Pellora浏览器！") !=
               std::u16string::npos;
    }));
    EXPECT_NE(Text(u"richedit_text").find(u"从更新包中解压出文件7个"), std::u16string::npos);
    EXPECT_EQ(ReadFile(Install() / "version.txt"), "1.01\n");
    EXPECT_EQ(ReadFile(Install() / "res/skin/notes.txt"), "skin notes\n");
    EXPECT_TRUE(fs::exists(Install() / "docs/changelog.txt"));
    EXPECT_TRUE(fs::is_directory(Install() / "plugins/empty"));
    // Nothing of the run is left behind once the worker is done.
    EXPECT_TRUE(WaitUntil([this] { return fs::is_empty(Temp()); }));

    Click(u"closebtn");
    EXPECT_TRUE(WaitUntil([this] { return Gone(); }));
}

TEST_F(UpdateWndTest, WindowRefusesToCloseWhileTheInstallationIsWritten) {
    ASSERT_TRUE(OfferPackage("packages/pellora-update.zip"));
    // Asks the window to close once the browser is stopped, the moment the installation
    // directory starts to change, and goes on when the window has handled it.
    std::atomic<bool> handled{false};
    Open(u"", false, [this, &handled] {
        ++stops_;
        // The close button and a close request from the desktop, on the window's thread.
        PostTask(window_->GetHWND(), [this] { Click(u"closebtn"); });
        window_->PostMessage(WM_CLOSE);
        PostTask(window_->GetHWND(), [&handled] { handled = true; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!handled && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    Click(u"btn_start_update");
    ASSERT_TRUE(WaitUntil([this] { return Text(u"btn_start_update") == u"更新成功！"; }, 30000));
    EXPECT_TRUE(handled);
    EXPECT_FALSE(Gone());
    EXPECT_TRUE(WaitUntil([this] {
        return Text(u"richedit_text").find(u"正在安装更新，完成后才能关闭本窗口") !=
               std::u16string::npos;
    }));
    EXPECT_EQ(ReadFile(Install() / "version.txt"), "1.01\n");
    // Once it is over the window closes as before.
    Click(u"closebtn");
    EXPECT_TRUE(WaitUntil([this] { return Gone(); }));
}

TEST_F(UpdateWndTest, InstallThatAnEarlierRunLeftHalfDoneIsFinishedAtStart) {
    // What a run that ended after writing its journal leaves: the new file ready in the work
    // area, the journal that names it.
    fs::create_directories(Install() / ".pellora-update");
    std::ofstream(Install() / ".pellora-update/0.new") << "finished\n";
    InstallJournal journal{u"pellora-update.zip 1.01", InstallJournal::State::kCommitting, {}};
    journal.steps.push_back(
        {{u"version.txt", false, U16((Install() / ".pellora-update/0.new").string()), 0644},
         OldKind::kNone});
    std::ofstream(Install() / ".pellora-update/journal") << FormatJournal(journal);
    Open(u"");
    EXPECT_TRUE(WaitUntil([this] {
        return Text(u"richedit_text") ==
               u"上次更新（pellora-update.zip 1.01）被中断，已用准备好的新文件完成安装\r\n";
    }));
    EXPECT_EQ(ReadFile(Install() / "version.txt"), "finished\n");
    EXPECT_FALSE(fs::exists(Install() / ".pellora-update"));
}

TEST_F(UpdateWndTest, DamagedPackageIsRefusedBeforeTheBrowserGetsAnyMessage) {
    FakeBrowser browser(root_.path());
    ASSERT_TRUE(
        standIn_->Misbehave("path=/pellora-explorer&redirect=/pellora-explorer/answer/flipped"));
    Open(u"", true);
    Click(u"btn_start_update");
    ASSERT_TRUE(
        WaitUntil([this] { return Text(u"label_tips") == u"更新文件校验失败，请稍候再试！"; }));
    EXPECT_TRUE(WaitUntil([this] {
        return Text(u"richedit_text").find(u"更新文件SHA-256不符：应为") != std::u16string::npos;
    }));
    EXPECT_EQ(browser.CloseMarks(), "");
    EXPECT_TRUE(browser.Running());
    EXPECT_FALSE(fs::exists(Install() / "version.txt"));
    // The worker deletes the package and its directory after it has told the user.
    EXPECT_TRUE(WaitUntil([this] { return fs::is_empty(Temp()); }));
    // Nothing is due on closing.
    Click(u"closebtn");
    EXPECT_TRUE(WaitUntil([this] { return Gone(); }));
    EXPECT_FALSE(WaitUntil([this] { return fs::exists(Install() / "version.txt"); }, 3000));
}

TEST_F(UpdateWndTest, InstallerPackageIsStartedAndTheUpdaterCloses) {
    ASSERT_TRUE(OfferPackage("packages/pellora-setup.sh"));
    Open(u"");
    Click(u"btn_start_update");
    EXPECT_TRUE(WaitUntil([this] { return Gone(); }));
    EXPECT_EQ(stops_, 1);
    // The installer runs from the run's own directory and leaves its mark beside itself.
    EXPECT_TRUE(WaitUntil([this] {
        for (const auto& item : fs::recursive_directory_iterator(Temp())) {
            if (item.path().filename() == "pellora-setup.done") return true;
        }
        return false;
    }));
}

}  // namespace
