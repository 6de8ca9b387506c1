// Every key of the command table, as a key press reaching the real frame through the page it
// is aimed at; the expected keys come from the table itself.
#include <QApplication>
#include <QKeyEvent>
#include <QWebEngineView>
#include <QWidget>

#include "dui/controls/paint_manager_ui.h"
#include "tests/engine/engine_page_helpers.h"
#include "tests/ui/browser_window_fixture.h"
#include "ui/browser_commands.h"
#include "ui/download_wnd.h"
#include "ui/history_wnd.h"

namespace {

// Maps the Windows virtual-key codes of the command table to Qt keys, with 0 for a key it cannot
// map. Letters and digits use their ASCII codes as virtual keys, so 'C' gives Qt::Key_A + 2.
int QtKeyOf(unsigned vk, unsigned modifiers) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
    // 0x70 to 0x7B are F1 to F12, so 0x74 maps to Qt::Key_F1 + 4, which is F5.
    if (vk >= 0x70 && vk <= 0x7B) return Qt::Key_F1 + static_cast<int>(vk - 0x70);
    switch (vk) {
        case VK_TAB:
            // Qt reports Shift+Tab as Key_Backtab, so a shifted Tab is sent in that form.
            return (modifiers & kShift) ? Qt::Key_Backtab : Qt::Key_Tab;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_OEM_PLUS:
            // The same key with Shift gives the plus sign, so a table entry with Shift on this key
            // arrives as Key_Plus.
            return (modifiers & kShift) ? Qt::Key_Plus : Qt::Key_Equal;
        case VK_OEM_MINUS:
            return Qt::Key_Minus;
        default:
            return 0;
    }
}

Qt::KeyboardModifiers QtModifiersOf(unsigned modifiers) {
    Qt::KeyboardModifiers qt;
    if (modifiers & kCtrl) qt |= Qt::ControlModifier;
    if (modifiers & kShift) qt |= Qt::ShiftModifier;
    if (modifiers & kAlt) qt |= Qt::AltModifier;
    return qt;
}

// Names the key in failure traces; Ctrl+Shift+Tab reads "Ctrl+Shift+vk9".
std::string Describe(const KeyStroke& key) {
    std::string text;
    if (key.modifiers & kCtrl) text += "Ctrl+";
    if (key.modifiers & kShift) text += "Shift+";
    if (key.modifiers & kAlt) text += "Alt+";
    return text + "vk" + std::to_string(key.virtualKey);
}

class BrowserKeys : public BrowserWindowTest {
protected:
    // The key as the window system delivers it to the current page's own widget.
    bool Press(const KeyStroke& key) {
        TabInfo* current = Client().CurrentTab();
        // The page's native widget holds the QWebEngineView as a child; with no current tab or no
        // view, nothing is sent and Press returns false.
        QWidget* host = current ? current->webkit->GetNativeWidget() : nullptr;
        auto* view = host ? host->findChild<QWebEngineView*>() : nullptr;
        if (!view) return false;
        // The view's focus proxy, when it has one, is the widget that takes keyboard input, so the
        // event goes where a real key press would.
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        QKeyEvent press(QEvent::KeyPress, QtKeyOf(key.virtualKey, key.modifiers),
                        QtModifiersOf(key.modifiers));
        QApplication::sendEvent(target, &press);
        // A release follows each press, so that no key is left held down for the next event.
        QKeyEvent release(QEvent::KeyRelease, QtKeyOf(key.virtualKey, key.modifiers),
                          QtModifiersOf(key.modifiers));
        QApplication::sendEvent(target, &release);
        Settle();
        return true;
    }
    // Three pages after the home page, the first of them current.
    std::vector<std::u16string> ThreeMore() {
        // Selecting the first new page makes index 1 current, so NextTab is expected to reach 2
        // and PreviousTab 0.
        std::vector<std::u16string> keys{OpenPage("one"), OpenPage("two"), OpenPage("three")};
        Client().SelectTab(keys[0]);
        return keys;
    }
    int CurrentIndex() { return Client().IndexOfKey(CurrentKey()); }
    // The focused control of the frame's skin, which is separate from Qt's widget focus.
    CControlUI* SkinFocus() { return Frame().GetPaintManager().GetFocus(); }
};

TEST_F(BrowserKeys, EveryKeyOfTheTableDoesItsCommand) {
    // Every key of every binding is tried, so a command bound to two keys is tested twice.
    for (const CommandBinding& binding : CommandTable()) {
        for (const KeyStroke& key : binding.keys) {
            SCOPED_TRACE(Describe(key));
            // Each key starts from the home page alone.
            while (Client().TabCount() > 1) Client().CloseTab(Client().Tabs().back().key);
            Client().SelectTab(homeKey_);
            // A table key that QtKeyOf cannot map would send key 0 and test nothing, so it fails
            // here.
            ASSERT_EQ(QtKeyOf(key.virtualKey, key.modifiers) != 0, true);
            switch (binding.command) {
                case BrowserCommand::NewTab:
                    ASSERT_TRUE(Press(key));
                    // The new tab must come after home, be selected, and give focus to the address
                    // box.
                    EXPECT_EQ(Client().TabCount(), 2);
                    EXPECT_EQ(CurrentIndex(), 1);
                    EXPECT_EQ(SkinFocus(), Find(u"edit_navbar_url_addr"));
                    break;
                case BrowserCommand::CloseTab: {
                    const std::u16string key2 = OpenPage("closing");
                    ASSERT_TRUE(Press(key));
                    // IndexOfKey gives -1 once the tab with that key is gone.
                    EXPECT_EQ(Client().IndexOfKey(key2), -1);
                    break;
                }
                case BrowserCommand::ReopenClosedTab: {
                    const std::u16string closing = OpenPage("reopened");
                    // The page is closed without a key so that only the pressed key can bring it
                    // back; the count of 2 is home plus the reopened tab.
                    Client().CloseTab(closing);
                    ASSERT_TRUE(Press(key));
                    ASSERT_EQ(Client().TabCount(), 2);
                    EXPECT_TRUE(WaitShown(CurrentKey(), u"reopened"));
                    break;
                }
                case BrowserCommand::NextTab:
                case BrowserCommand::PreviousTab: {
                    ThreeMore();
                    ASSERT_TRUE(Press(key));
                    EXPECT_EQ(CurrentIndex(), binding.command == BrowserCommand::NextTab ? 2 : 0);
                    break;
                }
                case BrowserCommand::SelectTab:
                case BrowserCommand::LastTab: {
                    // Eight more tabs make nine, at indices 0 to 8. SelectTab expects its
                    // binding's argument as the new index, and LastTab expects the final index.
                    for (int i = 0; i < 8; ++i) Client().NewTab(-1, false, u"about:blank");
                    ASSERT_TRUE(Press(key));
                    EXPECT_EQ(CurrentIndex(), binding.command == BrowserCommand::LastTab
                                                  ? Client().TabCount() - 1
                                                  : binding.argument);
                    break;
                }
                case BrowserCommand::FocusAddress:
                    ASSERT_TRUE(Press(key));
                    EXPECT_EQ(SkinFocus(), Find(u"edit_navbar_url_addr"));
                    break;
                case BrowserCommand::Reload:
                case BrowserCommand::ReloadIgnoringCache: {
                    TabInfo& home = *Tab(homeKey_);
                    // The tab's url field is emptied before the key, and the wait then expects the
                    // home page to be shown again.
                    home.url.clear();
                    ASSERT_TRUE(Press(key));
                    EXPECT_TRUE(WaitShown(homeKey_, u"home"));
                    break;
                }
                case BrowserCommand::Back:
                case BrowserCommand::Forward: {
                    Tab(homeKey_)->webkit->LoadURL(ServerUrl16("/page?title=later"));
                    ASSERT_TRUE(WaitShown(homeKey_, u"later"));
                    // The back entry must exist before the key. For Forward, the tab goes back
                    // first, so that "later" is the entry Forward returns to.
                    ASSERT_TRUE(WaitUntil([this] { return Tab(homeKey_)->canGoBack; }));
                    if (binding.command == BrowserCommand::Forward) {
                        Tab(homeKey_)->webkit->GoBack();
                        ASSERT_TRUE(WaitShown(homeKey_, u"home"));
                        ASSERT_TRUE(WaitUntil([this] { return Tab(homeKey_)->canGoForward; }));
                    }
                    ASSERT_TRUE(Press(key));
                    EXPECT_TRUE(WaitShown(
                        homeKey_, binding.command == BrowserCommand::Back ? u"home" : u"later"));
                    break;
                }
                case BrowserCommand::StopLoading: {
                    // The server holds the slow page, so the load is still running when the key
                    // arrives; the pages are released whether or not the stop worked.
                    HoldSlowPages();
                    Tab(homeKey_)->webkit->LoadURL(ServerUrl16("/slow"));
                    ASSERT_TRUE(WaitUntil([this] { return Tab(homeKey_)->loading; }));
                    ASSERT_TRUE(Press(key));
                    const bool stopped =
                        WaitUntil([this] { return !Tab(homeKey_)->loading; }, 3000);
                    ReleaseSlowPages();
                    EXPECT_TRUE(stopped);
                    break;
                }
                case BrowserCommand::Find:
                    ASSERT_TRUE(Press(key));
                    EXPECT_TRUE(Find(u"container_find")->IsVisible());
                    EXPECT_EQ(SkinFocus(), Find(u"edit_find"));
                    // Escape closes the find bar again, which is checked so that later keys start
                    // with it hidden.
                    Press({VK_ESCAPE, kNoModifier});
                    EXPECT_FALSE(Find(u"container_find")->IsVisible());
                    break;
                case BrowserCommand::ZoomIn:
                case BrowserCommand::ZoomOut:
                case BrowserCommand::ZoomReset: {
                    if (binding.command == BrowserCommand::ZoomReset) {
                        // Reset is preceded by one zoom step, so that it has a change to undo. 110
                        // and 90 are one step from 100, and the closing reset gives the next key
                        // 100 again.
                        Client().RunCommand({BrowserCommand::ZoomIn, 0});
                    }
                    ASSERT_TRUE(Press(key));
                    const int expected = binding.command == BrowserCommand::ZoomIn    ? 110
                                         : binding.command == BrowserCommand::ZoomOut ? 90
                                                                                      : 100;
                    EXPECT_EQ(Client().CurrentZoom(), expected);
                    Client().RunCommand({BrowserCommand::ZoomReset, 0});
                    break;
                }
                case BrowserCommand::FullScreen:
                    ASSERT_TRUE(Press(key));
                    // The same key is pressed twice, entering and then leaving full screen, so
                    // that the window is in its normal state for the next key.
                    EXPECT_TRUE(WaitUntil([this] { return Frame().IsFullScreen(); }, 3000));
                    ASSERT_TRUE(Press(key));
                    EXPECT_TRUE(WaitUntil([this] { return !Frame().IsFullScreen(); }, 3000));
                    break;
                case BrowserCommand::DevTools:
                    ASSERT_TRUE(Press(key));
                    // The tools open as a top-level widget titled "DevTools"; the wait closes it
                    // as soon as it is found, so it does not outlive this key.
                    EXPECT_TRUE(WaitUntil([] {
                        for (QWidget* widget : QApplication::topLevelWidgets()) {
                            if (widget->windowTitle() == "DevTools" && widget->isVisible()) {
                                widget->close();
                                return true;
                            }
                        }
                        return false;
                    }));
                    break;
                case BrowserCommand::Home:
                    ASSERT_TRUE(Press(key));
                    // The key opens home in a second tab, which becomes current.
                    ASSERT_EQ(Client().TabCount(), 2);
                    EXPECT_TRUE(WaitShown(CurrentKey(), u"home"));
                    break;
                case BrowserCommand::Downloads:
                    ASSERT_TRUE(Press(key));
                    EXPECT_TRUE(g_pDownloadWnd->IsVisible());
                    // The downloads window is hidden again so that it does not cover the next
                    // key's checks.
                    g_pDownloadWnd->ShowWindow(false, false);
                    break;
                case BrowserCommand::History:
                    ASSERT_TRUE(Press(key));
                    EXPECT_TRUE(WaitUntil([this] { return Frame().HistoryWindow()->IsVisible(); }));
                    Frame().HistoryWindow()->ShowWindow(false, false);
                    break;
                case BrowserCommand::ProductSearch:
                case BrowserCommand::ItemButtons:
                case BrowserCommand::OpenBlockedPopups:
                case BrowserCommand::CopyPromotionText:
                case BrowserCommand::ListBadges:
                    // These commands are expected to have no key; a table entry that gives one a
                    // key fails here.
                    ADD_FAILURE() << "a key for a command that has none";
                    break;
            }
        }
    }
}

TEST_F(BrowserKeys, KeysWithoutACommandAndEscWithNothingToStopReachThePage) {
    // A keydown listener records each key the page receives, in order, in window.keys.
    RunScript(*Tab(homeKey_)->webkit->GetBrowser(),
              "window.keys = []; document.addEventListener('keydown', function (e) {"
              " window.keys.push(e.key); }); true");
    // Keys go to the page that has the focus, and the engine drops those that come before the
    // page has painted; on a busy machine both come late.
    const auto takesKeys = [this] {
        CefBrowser& page = *Tab(homeKey_)->webkit->GetBrowser();
        // The inner requestAnimationFrame callback runs only after a frame has been produced, so
        // window.painted becomes true only once the page has painted after this call.
        RunScript(page,
                  "window.painted = false; requestAnimationFrame(function () {"
                  " requestAnimationFrame(function () { window.painted = true; }); }); true");
        return WaitUntil(
            [&page] { return RunScript(page, "window.painted && document.hasFocus()").toBool(); });
    };
    // The page is given focus first, because takesKeys also waits for document.hasFocus().
    Tab(homeKey_)->webkit->SetFocus();
    ASSERT_TRUE(takesKeys());
    const auto keysAre = [this](const char* keys) {
        return WaitUntil([this, keys] {
            return RunScript(*Tab(homeKey_)->webkit->GetBrowser(), "window.keys.join()")
                       .toString() == QLatin1String(keys);
        });
    };
    // Without modifiers, 'A' is sent with no Shift and reaches the page as "a". Escape with no
    // load running has nothing to stop, so it also reaches the page.
    ASSERT_TRUE(Press({'A', kNoModifier}));
    ASSERT_TRUE(Press({VK_ESCAPE, kNoModifier}));
    EXPECT_TRUE(keysAre("a,Escape"));
    // A command's key is not the page's: the key after it arrives right after the ones before.
    // (Sent before the page had the keys before it, it would hide the page they go to.)
    ASSERT_TRUE(Press({'T', kCtrl}));
    Client().SelectTab(homeKey_);
    ASSERT_TRUE(takesKeys());
    ASSERT_TRUE(Press({'B', kNoModifier}));
    // On failure, the message shows the keys the page actually recorded.
    EXPECT_TRUE(keysAre("a,Escape,b"))
        << RunScript(*Tab(homeKey_)->webkit->GetBrowser(), "window.keys.join()")
               .toString()
               .toStdString();
}

}  // namespace
