#pragma once
// A skinned window for tests: its skin is inline XML, and it records the notifications it gets.
#include <string>
#include <vector>

#include "dui/builder/window_impl_base.h"
#include "dui/controls/control_ui.h"

struct SeenNotify {
    std::u16string type;
    std::u16string sender;
    std::u16string userData;
    std::u16string parent;
    WPARAM wParam;
};

class SkinWindow : public WindowImplBase {
public:
    explicit SkinWindow(std::u16string skin) : m_skin(std::move(skin)) {}

    // Focus moves are told too; the tests look at what the user did.
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == DUI_MSGTYPE_SETFOCUS || msg.sType == DUI_MSGTYPE_KILLFOCUS) return;
        CControlUI* parent = msg.pSender ? msg.pSender->GetParent() : nullptr;
        seen.push_back({msg.sType, msg.pSender ? msg.pSender->GetName() : u"",
                        msg.pSender ? msg.pSender->GetUserData() : u"",
                        parent ? parent->GetName() : u"", msg.wParam});
        WindowImplBase::Notify(msg);
    }

    // Creates the window shown and lays its skin out; its paint manager.
    CPaintManagerUI& Open(const char16_t* title) {
        Create(nullptr, title, WS_VISIBLE, 0);
        m_pm.UpdateLayout();
        return m_pm;
    }

    // Click in the middle of a control, as the mouse would.
    void ClickOn(const std::u16string& name) {
        CControlUI* control = m_pm.FindControl(name);
        if (!control) return;
        const RECT& rc = control->GetPos();
        LPARAM pos = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        SendMessage(WM_MOUSEMOVE, 0, pos);
        SendMessage(WM_LBUTTONDOWN, 1, pos);
        SendMessage(WM_LBUTTONUP, 0, pos);
    }

    std::vector<SeenNotify> seen;

protected:
    std::u16string GetWindowClassName() const override { return u""; }
    std::u16string GetSkinFile() override { return m_skin; }

private:
    std::u16string m_skin;
};
