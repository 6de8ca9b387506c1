#pragma once
// The per-window half of the toolkit: owns a window's control tree, lays it out and paints it,
// keeps its focus, hands its input to its CInputRouter and carries notifications to the
// window. The program-wide half (application object, skin resources) is CApplicationUI.
#include <QFont>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dui/controls/ui_events.h"
#include "dui/core/win_types.h"
#include "dui/core/window_messages.h"
#include "dui/core/window_surface.h"
#include "dui/resources/application_ui.h"

class QWidget;
class CControlUI;
class CInputRouter;
namespace dui {
class ControlTimers;
class WindowWidget;
}  // namespace dui

class CPaintManagerUI : public dui::IWindowSurface {
public:
    CPaintManagerUI();
    ~CPaintManagerUI() override;
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // The program-wide half (CApplicationUI), under the names skin code knows.
    // Linux: creates the process's QApplication instead of taking a module handle.
    static void SetInstance(int& argc, char** argv) { CApplicationUI::SetInstance(argc, argv); }
    static void Term() { CApplicationUI::Term(); }
    static HINSTANCE GetInstance() { return CApplicationUI::GetInstance(); }
    static std::u16string GetInstancePath() { return CApplicationUI::GetInstancePath(); }
    static void SetResourcePath(const std::u16string& path) {
        CApplicationUI::SetResourcePath(path);
    }
    static std::u16string GetResourcePath() { return CApplicationUI::GetResourcePath(); }
    static void SetResourceType(int type) { CApplicationUI::SetResourceType(type); }
    static bool SetResourceZip(const void* data, size_t size,
                               const std::u16string& password = std::u16string()) {
        return CApplicationUI::SetResourceZip(data, size, password);
    }
    static HINSTANCE GetResourceDll() { return CApplicationUI::GetResourceDll(); }

    void Init(HWND hWnd);
    HWND GetPaintWindow() const { return m_hWnd; }
    // Parent for native child widgets; their geometry comes from NativeRect.
    QWidget* GetPaintWidget() const;
    QRect NativeRect(const RECT& rc) const;
    RECT GetClientRect() const;

    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return m_pRoot; }
    // Brings a control and everything under it into this window (DoInit runs for each).
    bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
    // A control leaves the tree: hover, capture and focus forget it.
    void ReapObjects(CControlUI* control);
    // Deletes the control after the current message, so that a control may be removed while
    // one of its own events is being handled.
    void AddDelayedCleanup(CControlUI* control);

    CControlUI* FindControl(const std::u16string& name) const;
    CControlUI* FindControl(POINT pt) const;
    std::vector<CControlUI*> FindControlsByName(const std::u16string& name) const;

    CControlUI* GetFocus() const { return m_pFocus; }
    void SetFocus(CControlUI* control);
    bool SetNextTabControl(bool forward = true);

    void AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    void SendNotify(CControlUI* control, const std::u16string& type, WPARAM wParam = 0,
                    LPARAM lParam = 0);
    void AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    // The filters, in the order added; true when one of them handled the message.
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // The toolkit's own handling of input for the controls; true when it consumed the message.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    void Invalidate();
    void Invalidate(const RECT& rc);
    // The tree is laid out again shortly (before the next paint at the latest).
    void NeedUpdate();
    void UpdateLayout();

    // Window attributes from the skin's Window element; an unknown one is reported.
    void SetWindowAttribute(const std::u16string& name, const std::u16string& value);
    SIZE GetInitSize() const { return m_szInit; }
    void SetInitSize(int cx, int cy);
    const dui::FrameStyle& GetFrameStyle() const { return m_frame; }

    void AddFont(int id, const std::u16string& family, int size, bool bold, bool underline,
                 bool italic, bool isDefault);
    // The font with that id, or the default font for -1 and unknown ids.
    QFont GetFont(int id) const;
    QFont GetDefaultFont() const { return m_defaultFont; }
    DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
    DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
    DWORD GetDefaultLinkFontColor() const { return m_dwDefaultLinkColor; }
    DWORD GetDefaultLinkHoverFontColor() const { return m_dwDefaultLinkHoverColor; }
    // Attributes every control of the class starts with ("VScrollBar", "Button", ...).
    void AddDefaultAttributeList(const std::u16string& className, const std::u16string& list);
    std::u16string GetDefaultAttributeList(const std::u16string& className) const;

    bool SetTimer(CControlUI* control, UINT id, UINT elapseMs);
    bool KillTimer(CControlUI* control, UINT id);
    void KillTimer(CControlUI* control);
    void SetCursor(int qtCursorShape);

    // dui::IWindowSurface
    void PaintSurface(QPainter& painter, const QRect& dirty) override;
    void SurfaceResized(int cx, int cy) override;
    bool IsCaptionAt(POINT pt) override;

private:
    dui::WindowWidget* Widget() const;
    void ApplyFrameStyle();
    // Runs the task on the UI thread after the events already queued, if this manager still
    // exists then.
    void RunLaterWhileAlive(std::function<void()> task);

    HWND m_hWnd = nullptr;
    QPointer<QWidget> m_widget;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    std::unique_ptr<CInputRouter> m_input;
    std::vector<INotifyUI*> m_notifiers;
    std::vector<IMessageFilterUI*> m_preFilters;
    std::vector<CControlUI*> m_delayedCleanup;
    bool m_bUpdateNeeded = false;
    bool m_bLayoutQueued = false;
    SIZE m_szInit;
    dui::FrameStyle m_frame;
    QFont m_defaultFont;
    std::map<int, QFont> m_fonts;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultLinkColor = 0xFF0066CC;
    DWORD m_dwDefaultLinkHoverColor = 0xFF0099FF;
    std::map<std::u16string, std::u16string> m_defaultAttributes;
    std::unique_ptr<dui::ControlTimers> m_timers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
