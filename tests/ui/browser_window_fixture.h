#pragma once
// A real browser frame on the offscreen platform, its first tab on the loopback page server,
// and the means to drive it as the engine and the user would: posted engine messages,
// notifications from its controls, and waiting for pages to load.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/cef_webkit_ui.h"
#include "tests/engine/engine_test_support.h"
#include "ui/client_ui.h"
#include "ui/frame_wnd.h"

class BrowserWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings the frame is opened with; tests may change them before OpenFrame.
    BrowserSettings Settings() const;
    // The history window asks the user through `historyActions`.
    void OpenFrame(const BrowserSettings& settings, HistoryActions historyActions = {});

    CFrameWnd& Frame() { return *frame_; }
    CClientUI& Client() { return *g_pClientUI; }
    CControlUI* Find(const std::u16string& name) {
        return frame_->GetPaintManager().FindControl(name);
    }
    TabInfo* Tab(const std::u16string& key);
    std::u16string CurrentKey();
    std::u16string AddressText();

    // Opens "/page?title=<title>" as NewTab does and waits until its page is shown; the key.
    std::u16string OpenPage(const std::string& title, int index = -1, bool select = true);
    // The tab's page has loaded and shows the title.
    bool WaitShown(const std::u16string& key, const std::u16string& title);
    // The keys of the tabs in order.
    std::vector<std::u16string> Keys();
    // Sends a control's notification as a click on it would.
    void Click(const std::u16string& name);
    void ClickControl(CControlUI* control);
    // Posts an engine message with a text payload and runs the events until it was handled.
    void PostText(UINT message, int browserId, const std::u16string& text);
    void PostLoadingState(int browserId, bool loading, bool back, bool forward);
    // Runs the UI thread's events already queued (and those they queue), a bounded number.
    void Settle();

    std::unique_ptr<CFrameWnd> frame_;
    std::u16string homeKey_;
};
