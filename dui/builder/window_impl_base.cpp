/*
 * Ties a native window to a paint manager. On WM_CREATE it builds the skin into a control tree, or
 * a plain fallback page when the build returns nothing. It then attaches the tree and registers
 * itself as message filter and notifier. After that, every message passes through HandleMessage's
 * fixed chain. The stock click handling keys on four control names, and size changes keep the
 * max/restore button pair in step with the window state.
 */
#include "dui/builder/window_impl_base.h"

#include <cstdio>

#include "dui/builder/dialog_builder.h"
#include "dui/controls/control_ui.h"
#include "dui/controls/label_ui.h"
#include "dui/controls/vertical_layout_ui.h"

WindowImplBase::WindowImplBase() = default;

// The window goes before the paint manager and its controls do.
WindowImplBase::~WindowImplBase() { DestroyWindow(); }

void WindowImplBase::InitWindow() {}

// Only click notifications that carry a sender are looked at; any other control name is ignored.
void WindowImplBase::Notify(TNotifyUI& msg) {
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender) return;
    const std::u16string& name = msg.pSender->GetName();
    if (name == u"closebtn") {
        Close();
    } else if (name == u"minbtn") {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == u"maxbtn") {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == u"restorebtn") {
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

// For every message other than Esc, bHandled is left as the caller set it.
LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        bHandled = true;
        Close(IDCANCEL);
    }
    return 0;
}

CControlUI* WindowImplBase::CreateControl(const std::u16string&) { return nullptr; }

std::u16string WindowImplBase::QueryControlText(const std::u16string&, const std::u16string&) {
    return std::u16string();
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

// InitWindow runs last, so an override finds the tree already attached and the max/restore buttons
// already matched to the window state.
LRESULT WindowImplBase::OnCreate() {
    m_pm.Init(m_hWnd);
    m_pm.AddPreMessageFilter(this);
    CDialogBuilder builder;
    std::u16string skin = GetSkinFile();
    CControlUI* root = builder.Create(skin, std::u16string(), this, &m_pm);
    if (!root) {
        // The window still comes up, plain, saying what is wrong.
        std::fprintf(stderr, "skin: window \"%s\" comes up without its skin\n",
                     QString::fromStdU16String(skin).toUtf8().constData());
        auto* layout = new CVerticalLayoutUI;
        layout->SetBkColor(0xFFFFFFFF);
        auto* label = new CLabelUI;
        label->SetText(u"界面文件缺失或损坏：" + skin);
        label->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        layout->Add(label);
        root = layout;
        // An initial size is forced only when the skin supplied no positive width.
        if (m_pm.GetInitSize().cx <= 0) m_pm.SetInitSize(480, 320);
        m_pm.SetWindowAttribute(u"caption", u"0,0,0,32");
    }
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    // Matches the button pair to a window created zoomed, without waiting for a WM_SIZE.
    SyncMaxRestoreButtons(IsZoomed());
    InitWindow();
    return 0;
}

void WindowImplBase::SyncMaxRestoreButtons(bool zoomed) {
    for (CControlUI* button : m_pm.FindControlsByName(u"maxbtn")) button->SetVisible(!zoomed);
    for (CControlUI* button : m_pm.FindControlsByName(u"restorebtn")) button->SetVisible(zoomed);
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // WM_CREATE is answered here alone and never reaches the filters, the custom handler or the
    // defaults.
    if (uMsg == WM_CREATE) return OnCreate();
    // A minimised window is skipped, so the buttons keep showing the state the window will return
    // to.
    if (uMsg == WM_SIZE && wParam != SIZE_MINIMIZED)
        SyncMaxRestoreButtons(wParam == SIZE_MAXIMIZED);
    LRESULT result = 0;
    // A filter that takes the message ends the chain with the filter's result. WM_DESTROY bypasses
    // the filters, so it always reaches HandleCustomMessage and the manager.
    if (uMsg != WM_DESTROY && m_pm.PreMessageHandler(uMsg, wParam, lParam, result)) return result;
    bool handled = false;
    result = HandleCustomMessage(uMsg, wParam, lParam, handled);
    if (handled) return result;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// Runs the same filter pass for queued messages before dispatch; the filter's result is dropped
// and only whether a filter took the message counts.
bool WindowImplBase::PreTranslateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    return m_pm.PreMessageHandler(uMsg, wParam, lParam, result);
}
