#pragma once
// A top-level window with a handle and a message handler, on the UI thread.
#include <string>

#include "dui/core/win_types.h"
#include "dui/core/window_messages.h"

class QWidget;
namespace dui {
class WindowWidget;
class WindowEndpoint;
}  // namespace dui

class CWindowWnd {
public:
    CWindowWnd();
    // Destroys the window if it still exists; OnFinalMessage then runs as usual.
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Creates the window and runs WM_CREATE before returning. With WS_VISIBLE in the style the
    // window is shown afterwards. CW_USEDEFAULT leaves position or size to the window's content.
    HWND Create(HWND hwndParent, const std::u16string& title, DWORD style, DWORD exStyle,
                int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
                int cy = CW_USEDEFAULT);
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Shows the window and runs the UI thread's events until the window is destroyed (returns
    // the code given to Close) or WM_QUIT arrives (returns the quit code).
    UINT ShowModal();
    // Posts WM_CLOSE; the window goes when its handlers let WM_CLOSE through.
    void Close(UINT nRet = IDOK);
    void CenterWindow();
    void ResizeClient(int cx = -1, int cy = -1);
    // The icon stored as resource of type "ICON" under this number.
    void SetIcon(UINT resourceId);
    void SetWindowText(const std::u16string& title);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

    bool IsZoomed() const;
    // The window over the whole screen, without the desktop's frame and panels; and back.
    bool IsFullScreen() const;
    void SetFullScreen(bool fullScreen);
    bool IsIconic() const;
    bool IsVisible() const;
    // The widget that shows this window; null before Create and after the window went.
    QWidget* GetWidget() const;

    // Every message of the window arrives here: posted, sent, timers and input.
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // A key press aimed at a native child widget (an edit box, a web page) before the child
    // sees it; true swallows it.
    virtual bool PreTranslateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    // The class other processes find the window by (FindWindow); empty for none.
    virtual std::u16string GetWindowClassName() const = 0;
    // The last call for a window; its handle is no longer valid here.
    virtual void OnFinalMessage(HWND hWnd);
    void DestroyWindow();

    HWND m_hWnd = nullptr;

private:
    friend class dui::WindowWidget;
    dui::WindowWidget* m_widget = nullptr;
    dui::WindowEndpoint* m_endpoint = nullptr;
    UINT m_closeCode = IDOK;
};
