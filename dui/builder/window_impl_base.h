#pragma once
// A skinned window: builds its control tree from its skin file when created and runs every
// message through, in this order, the message filters (its own MessageHandler first), the
// window's HandleCustomMessage, the controls' input handling and the window defaults.
// Notifications of its controls arrive at Notify; the default closes, minimises, maximises
// and restores for "closebtn", "minbtn", "maxbtn" and "restorebtn".
#include <string>

#include "dui/controls/paint_manager_ui.h"
#include "dui/controls/ui_events.h"
#include "dui/core/window_wnd.h"

class WindowImplBase : public CWindowWnd,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
public:
    WindowImplBase();
    ~WindowImplBase() override;

    // Once, after the skin has been built and before the window is first shown.
    virtual void InitWindow();
    void Notify(TNotifyUI& msg) override;
    // The default filter: Esc closes the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    CControlUI* CreateControl(const std::u16string& className) override;
    std::u16string QueryControlText(const std::u16string& textId,
                                    const std::u16string& controlType) override;
    // Messages for the window itself; set bHandled to keep them from the defaults.
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    bool PreTranslateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    CPaintManagerUI& GetPaintManager() { return m_pm; }

protected:
    virtual std::u16string GetSkinFile() = 0;
    virtual LRESULT OnCreate();
    // Shows "maxbtn" or "restorebtn" to match the window's state.
    void SyncMaxRestoreButtons(bool zoomed);

    CPaintManagerUI m_pm;
};
