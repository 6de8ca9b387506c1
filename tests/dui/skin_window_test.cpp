/*
 * Tests the skin builder and SkinWindow end to end. They cover building control trees from inline
 * XML, reporting bad skins on standard error while a window still comes up, routing clicks and
 * option selection to Notify, and key handling through a window's message filter. Each test builds
 * its own window from a skin string and drives it with synthetic messages or Qt key events. It
 * then checks the notifications SkinWindow recorded in seen, or the state of the controls. The
 * fixture calls EnsureApplication first, so the toolkit's application object exists before any
 * paint manager or window is made.
 */
#include "tests/dui/skin_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdio>

#include "dui/builder/dialog_builder.h"
#include "dui/controls/container_ui.h"
#include "dui/controls/native_host_ui.h"
#include "dui/controls/option_ui.h"
#include "dui/core/window_api.h"
#include "tests/dui/stderr_capture.h"
#include "tests/dui/test_app.h"

namespace {

// Counts DoInit, which must wait until the control has joined a window.
class ProbeControl : public CControlUI {
public:
    std::u16string GetClass() const override { return u"Probe"; }
    void DoInit() override { ++inits; }
    // Stays 0 while the control has only been built, becomes 1 on the first attach, and the tests
    // expect it never to go past 1.
    int inits = 0;
};

// Records every class name the builder asks about and makes a ProbeControl only for "Probe". It
// returns null for any other name.
class ProbeCallback : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(const std::u16string& className) override {
        asked.push_back(className);
        if (className != u"Probe") return nullptr;
        // created keeps a pointer so the test can inspect the control after the builder has put it
        // in the tree.
        created = new ProbeControl;
        return created;
    }
    std::vector<std::u16string> asked;
    ProbeControl* created = nullptr;
};

class SkinWindowTest : public ::testing::Test {
protected:
    // Every test needs the application object before it makes a paint manager or a window.
    void SetUp() override { EnsureApplication(); }
};

TEST_F(SkinWindowTest, BuilderAsksTheCallbackForUnknownClassesAndInitsOnAttach) {
    ProbeCallback callback;
    CPaintManagerUI pm;
    CDialogBuilder builder;
    // The builder makes VerticalLayout and Label itself, so the callback is asked only about
    // Probe, as the check on asked below requires.
    CControlUI* root = builder.Create(
        u"<Window size='100,50'><VerticalLayout name='root'><Probe name='p' userdata='u1'/>"
        u"<Label name='l' text='hi'/></VerticalLayout></Window>",
        u"", &callback, &pm);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), u"root");
    ASSERT_NE(callback.created, nullptr);
    EXPECT_EQ(callback.asked, std::vector<std::u16string>{u"Probe"});
    EXPECT_EQ(callback.created->GetUserData(), u"u1");
    // Building alone does not initialise: at this point the tree has not been attached to the
    // paint manager.
    EXPECT_EQ(callback.created->inits, 0);
    // Attaching the root to the paint manager is what runs DoInit across the built tree.
    pm.AttachDialog(root);
    EXPECT_EQ(callback.created->inits, 1);
    // A control added to a container of a window is initialised on joining, once.
    auto* late = new ProbeControl;
    // The root is a VerticalLayout, and its Container interface lets the test add children to it.
    auto* container = static_cast<CContainerUI*>(root->GetInterface(u"Container"));
    container->Add(late);
    EXPECT_EQ(late->inits, 1);
    // late is added again right after this, so the removal must leave it alive, and re-adding it
    // must not run DoInit a second time.
    container->Remove(late, true);
    container->Add(late);
    EXPECT_EQ(late->inits, 1);
    EXPECT_EQ(pm.FindControl(u"p"), callback.created);
    EXPECT_EQ(pm.FindControl(u"l")->GetText(), u"hi");
    // The Window element's size='100,50' becomes the initial size, so cx is 100.
    EXPECT_EQ(pm.GetInitSize().cx, 100);
}

TEST_F(SkinWindowTest, BadSkinsAreReportedAndTheWindowStillComesUp) {
    struct Case {
        const char* name;
        const char16_t* skin;  // null: thousands of layouts nested in each other
        const char* report;
        const char16_t* survivor;  // a control that must still be there
    };
    const Case cases[] = {
        {"missing file", u"no_such_skin.xml", "no_such_skin.xml", nullptr},
        {"malformed xml", u"<Window><VerticalLayout><Label name='kept'/><Button></Window>",
         "line 1", u"kept"},
        {"unknown attribute",
         u"<Window><VerticalLayout><Label name='kept' sparkle='yes'/>"
         u"</VerticalLayout></Window>",
         "unknown attribute \"sparkle\"", u"kept"},
        {"unknown class",
         u"<Window><VerticalLayout><Gizmo/><Label name='kept'/>"
         u"</VerticalLayout></Window>",
         "unknown control class \"Gizmo\"", u"kept"},
        {"missing image",
         u"<Window><VerticalLayout><Button name='kept' "
         u"normalimage='nowhere/none.png'/></VerticalLayout></Window>",
         "nowhere/none.png", u"kept"},
        {"nesting without end", nullptr, "nested deeper", nullptr},
        {"bad value",
         u"<Window size='big'><VerticalLayout><Label name='kept' width='wide'/>"
         u"</VerticalLayout></Window>",
         "size", u"kept"},
    };
    // More than 5000 layouts are opened and none is closed, which must produce a "nested deeper"
    // report instead of a tree.
    std::u16string deep = u"<Window>";
    for (int i = 0; i < 5000; ++i) deep += u"<VerticalLayout>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures standard error for this case only; it is restored when Text is called or when
        // capture leaves scope.
        StderrCapture capture;
        // The missing-file case passes a file name instead of XML, and its report must name that
        // file.
        SkinWindow wnd(c.skin ? std::u16string(c.skin) : deep);
        ASSERT_NE(wnd.Create(nullptr, u"skin", WS_VISIBLE, 0), nullptr);
        // grab renders the widget once, so anything that is reported only while painting also
        // reaches the capture.
        wnd.GetWidget()->grab();
        // Text restores standard error before reading, so gtest's own failure output below goes to
        // the real stream.
        std::string report = capture.Text();
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        EXPECT_TRUE(wnd.IsVisible());
        // Even the missing file and the over-deep skin must leave a root control in the paint
        // manager.
        EXPECT_NE(wnd.GetPaintManager().GetRoot(), nullptr);
        if (c.survivor) {
            EXPECT_NE(wnd.GetPaintManager().FindControl(c.survivor), nullptr);
        }
    }
}

// o1, o2 and o3 share group g, so one is selected at a time. free has no group and toggles. off is
// disabled.
constexpr char16_t kOptionSkin[] =
    u"<Window size='300,100'><HorizontalLayout name='bar'>"
    u"<Option name='o1' group='g' userdata='k1' selected='true'/>"
    u"<Option name='o2' group='g' userdata='k2'/>"
    u"<Option name='o3' group='g' userdata='k3'/>"
    u"<Option name='free' userdata='f'/>"
    u"<Button name='go' userdata='b'/>"
    u"<Button name='off' enabled='false'/></HorizontalLayout></Window>";

TEST_F(SkinWindowTest, ClicksAndSelectionReachNotifyWithTheirSender) {
    SkinWindow wnd(kOptionSkin);
    ASSERT_NE(wnd.Create(nullptr, u"options", WS_VISIBLE, 0), nullptr);
    CPaintManagerUI& pm = wnd.GetPaintManager();
    // ClickOn aims at each control's laid-out position, so layout must run before the first click.
    pm.UpdateLayout();
    auto option = [&](const char16_t* name) {
        return static_cast<COptionUI*>(pm.FindControl(name)->GetInterface(u"Option"));
    };
    ASSERT_TRUE(option(u"o1")->IsSelected());

    // Expected sequence: click, then selectchanged, both sent by o2. Focus notifications are
    // dropped by SkinWindow::Notify, so they do not shift the indices.
    wnd.ClickOn(u"o2");
    ASSERT_EQ(wnd.seen.size(), 2u);
    EXPECT_EQ(wnd.seen[0].type, u"click");
    EXPECT_EQ(wnd.seen[0].sender, u"o2");
    EXPECT_EQ(wnd.seen[1].type, u"selectchanged");
    EXPECT_EQ(wnd.seen[1].sender, u"o2");
    EXPECT_EQ(wnd.seen[1].userData, u"k2");
    EXPECT_EQ(wnd.seen[1].parent, u"bar");
    // Group g keeps a single selection: o1 loses it when o2 gains it.
    EXPECT_FALSE(option(u"o1")->IsSelected());
    EXPECT_TRUE(option(u"o2")->IsSelected());
    EXPECT_FALSE(option(u"o3")->IsSelected());

    // Selected already: a click but no change.
    wnd.seen.clear();
    wnd.ClickOn(u"o2");
    ASSERT_EQ(wnd.seen.size(), 1u);
    EXPECT_EQ(wnd.seen[0].type, u"click");

    // Outside a group an option toggles, and each change is told.
    wnd.seen.clear();
    // Two clicks give click, selectchanged, click, selectchanged: first on, then off again, so the
    // changes sit at indices 1 and 3.
    wnd.ClickOn(u"free");
    wnd.ClickOn(u"free");
    ASSERT_EQ(wnd.seen.size(), 4u);
    EXPECT_EQ(wnd.seen[1].type, u"selectchanged");
    EXPECT_EQ(wnd.seen[3].type, u"selectchanged");
    EXPECT_FALSE(option(u"free")->IsSelected());
    // Toggling free leaves group g as it was.
    EXPECT_TRUE(option(u"o2")->IsSelected());

    wnd.seen.clear();
    wnd.ClickOn(u"go");
    // The disabled button reports nothing, so only go's click is recorded.
    wnd.ClickOn(u"off");
    ASSERT_EQ(wnd.seen.size(), 1u);
    EXPECT_EQ(wnd.seen[0].sender, u"go");
    EXPECT_EQ(wnd.seen[0].userData, u"b");
}

TEST_F(SkinWindowTest, PressThenReleaseOutsideIsNoClick) {
    SkinWindow wnd(kOptionSkin);
    wnd.Open(u"options");
    const RECT& rc = wnd.GetPaintManager().FindControl(u"go")->GetPos();
    // The button is pressed inside go, then the mouse moves and releases 5 pixels past its right
    // edge. The release lands outside, so no click may be told.
    wnd.SendMessage(WM_LBUTTONDOWN, 1, MAKELPARAM(rc.left + 2, rc.top + 2));
    wnd.SendMessage(WM_MOUSEMOVE, 1, MAKELPARAM(rc.right + 5, rc.top + 2));
    wnd.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rc.right + 5, rc.top + 2));
    EXPECT_TRUE(wnd.seen.empty());
}

// Esc closes a skinned window by default; a filter that takes Esc first keeps it open.
class EscKeeper : public SkinWindow {
public:
    using SkinWindow::SkinWindow;
    // Returning 0 before the base handler runs means Esc never reaches the default close handling.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
        if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) return 0;
        return SkinWindow::MessageHandler(uMsg, wParam, lParam, bHandled);
    }
};

TEST_F(SkinWindowTest, EscClosesUnlessTheMessageFilterSwallowsIt) {
    const char16_t* skin =
        u"<Window size='200,80'><VerticalLayout><Control name='c'/>"
        u"</VerticalLayout></Window>";
    // sendEvent delivers the key synchronously to the given widget.
    auto pressEsc = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    SkinWindow plain(skin);
    HWND plainWnd = plain.Create(nullptr, u"plain", WS_VISIBLE, 0);
    pressEsc(plain.GetWidget());
    // The close may complete later, so the test waits for the handle to stop being a window.
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(plainWnd); }));

    EscKeeper keeper(skin);
    HWND keeperWnd = keeper.Create(nullptr, u"keeper", WS_VISIBLE, 0);
    // Also when the key is aimed at a native child, such as an edit box.
    auto* host = new CNativeHostUI;
    auto* edit = new QLineEdit;
    host->SetNativeWidget(edit);
    // The root is the skin's VerticalLayout, so it can take the host as a child.
    static_cast<CContainerUI*>(keeper.GetPaintManager().GetRoot())->Add(host);
    keeper.GetPaintManager().UpdateLayout();
    pressEsc(keeper.GetWidget());
    // Esc aimed at the edit box must also pass through the window's filter, which swallows it.
    pressEsc(edit);
    // Two rounds of event processing give any queued close a chance to run before the check.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsWindow(keeperWnd));
    // Adding the host moved the edit box under the window's widget, and it is still there.
    EXPECT_EQ(edit->parentWidget(), keeper.GetWidget());
}

// Counts the Enter presses its message filter sees.
class EnterCounter : public SkinWindow {
public:
    using SkinWindow::SkinWindow;
    // Counts Enter and then passes every message on, so Enter keeps its normal handling.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
        if (uMsg == WM_KEYDOWN && wParam == VK_RETURN) ++enters;
        return SkinWindow::MessageHandler(uMsg, wParam, lParam, bHandled);
    }
    int enters = 0;
};

TEST_F(SkinWindowTest, KeysForANativeChildPassTheFilterOnceEach) {
    EnterCounter wnd(
        u"<Window size='200,60'><HorizontalLayout><Edit name='box'/>"
        u"</HorizontalLayout></Window>");
    wnd.Open(u"keys");
    // The skin's Edit control is hosted as a native Qt widget, which is fetched here to send keys
    // to it directly.
    QWidget* edit =
        static_cast<CNativeHostUI*>(wnd.GetPaintManager().FindControl(u"box"))->GetNativeWidget();
    for (int i = 0; i < 2; ++i) {
        // The edit box leaves Enter unused, so Qt hands it on to the window as well.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
    }
    // Each Enter sent to the edit box reached the filter once, not once for the edit box and again
    // for the window: 2 in all.
    EXPECT_EQ(wnd.enters, 2);
    QKeyEvent own(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // An Enter sent straight to the window is counted as well, which makes 3.
    QApplication::sendEvent(wnd.GetWidget(), &own);
    EXPECT_EQ(wnd.enters, 3);
}

}  // namespace
