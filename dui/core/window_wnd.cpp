/*
 * Binds a CWindowWnd to a Qt widget, a handle in the window table and an endpoint for other
 * processes, and turns frame actions into classic messages. Create builds these and runs WM_CREATE
 * through the virtual HandleMessage. WM_CLOSE leads to DestroyWindow, which undoes Create in
 * reverse order, ends the modal loops waiting on the handle with the stored close code, and calls
 * OnFinalMessage last.
 */
#include "dui/core/window_wnd.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

#include "dui/core/internal/modal_loop.h"
#include "dui/core/internal/window_endpoint.h"
#include "dui/core/internal/window_table.h"
#include "dui/core/internal/window_widget.h"
#include "dui/core/resources.h"
#include "dui/core/window_api.h"

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() { DestroyWindow(); }

HWND CWindowWnd::Create(HWND hwndParent, const std::u16string& title, DWORD style, DWORD, int x,
                        int y, int cx, int cy) {
    // A second Create on a live object returns the existing handle and changes nothing.
    if (m_hWnd) return m_hWnd;
    if (!qApp || !IsUiThread()) {
        std::fprintf(stderr, "window: Create needs the application object and its thread\n");
        return nullptr;
    }
    m_widget = new dui::WindowWidget(this);
    m_widget->setWindowTitle(QString::fromStdU16String(title));
    dui::WindowEntry parent;
    // Only a window of this process with an object behind it becomes the parent; passing the
    // widget's current flags keeps setParent from resetting them.
    if (hwndParent && dui::WindowTable::Find(hwndParent, &parent) && parent.window) {
        m_widget->setParent(parent.window->GetWidget(), m_widget->windowFlags());
    }
    // The handle enters the table before WM_CREATE, so the handler can already post and send to
    // itself.
    m_hWnd = dui::WindowTable::AddLocal(this, m_widget);
    if (cx != CW_USEDEFAULT && cy != CW_USEDEFAULT) m_widget->SetClientSize(cx, cy);
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) m_widget->move(x, y);
    m_endpoint = dui::WindowEndpoint::Open(m_hWnd, GetWindowClassName(), m_widget);
    // A handler answering -1 refuses the window: everything built so far is torn down and Create
    // returns null.
    if (HandleMessage(WM_CREATE, 0, 0) == -1) {
        DestroyWindow();
        return nullptr;
    }
    // The handle is checked again because the WM_CREATE handler may have destroyed the window.
    if (m_hWnd && (style & WS_VISIBLE)) ShowWindow(true, true);
    return m_hWnd;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!m_widget) return;
    if (!show) {
        m_widget->hide();
        return;
    }
    // Set before show, so a window shown without focus is not activated by the show itself.
    m_widget->setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
    m_widget->show();
    if (takeFocus) {
        m_widget->raise();
        m_widget->activateWindow();
        m_widget->setFocus(Qt::ActiveWindowFocusReason);
    }
}

UINT CWindowWnd::ShowModal() {
    // With no window left, the code of the last close comes back at once.
    if (!m_hWnd) return m_closeCode;
    ShowWindow(true, true);
    return static_cast<UINT>(dui::RunModalLoop(m_hWnd));
}

// The code travels as WM_CLOSE's wParam; the handler stores it and DestroyWindow ends the modal
// loops with it, so Close(IDCANCEL) makes ShowModal return IDCANCEL.
void CWindowWnd::Close(UINT nRet) { PostMessage(WM_CLOSE, nRet, 0); }

void CWindowWnd::CenterWindow() {
    if (!m_widget) return;
    QRect area;
    if (QWidget* parent = m_widget->parentWidget()) {
        area = parent->frameGeometry();
    } else if (QScreen* screen =
                   m_widget->screen() ? m_widget->screen() : QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isEmpty()) return;
    QRect frame = m_widget->frameGeometry();
    frame.moveCenter(area.center());
    // Clamped to the area's top-left: a 2000-pixel-wide frame centred on a 1920-wide screen would
    // start at -40 and is moved to 0.
    m_widget->move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    if (!m_widget) return;
    QSize now = m_widget->ClientRect().size();
    // A negative size keeps that dimension: ResizeClient(800) sets the width to 800 and leaves the
    // height as it is.
    m_widget->SetClientSize(cx < 0 ? now.width() : cx, cy < 0 ? now.height() : cy);
}

void CWindowWnd::SetIcon(UINT resourceId) {
    ResourceData icon;
    if (!m_widget || !FindResource(ProgramModule(), static_cast<int>(resourceId), u"ICON", &icon)) {
        return;
    }
    QImage image;
    if (image.loadFromData(icon.data, static_cast<int>(icon.size))) {
        m_widget->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    }
}

void CWindowWnd::SetWindowText(const std::u16string& title) {
    if (m_widget) m_widget->setWindowTitle(QString::fromStdU16String(title));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, uMsg, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, uMsg, wParam, lParam);
}

bool CWindowWnd::IsZoomed() const { return m_widget && m_widget->isMaximized(); }
bool CWindowWnd::IsFullScreen() const { return m_widget && m_widget->isFullScreen(); }

void CWindowWnd::SetFullScreen(bool fullScreen) {
    if (!m_widget) return;
    if (fullScreen) {
        m_widget->showFullScreen();
    } else {
        m_widget->showNormal();
    }
}

bool CWindowWnd::IsIconic() const { return m_widget && m_widget->isMinimized(); }
bool CWindowWnd::IsVisible() const { return m_widget && m_widget->isVisible(); }
QWidget* CWindowWnd::GetWidget() const { return m_widget; }

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM) {
    switch (uMsg) {
        case WM_CLOSE:
            m_closeCode = static_cast<UINT>(wParam);
            DestroyWindow();
            return 0;
        case WM_SYSCOMMAND:
            if (!m_widget) return 0;
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    m_widget->showMinimized();
                    break;
                case SC_MAXIMIZE:
                    m_widget->showMaximized();
                    break;
                case SC_RESTORE:
                    m_widget->showNormal();
                    break;
                case SC_CLOSE:
                    // Goes through SendMessage so an overriding HandleMessage sees WM_CLOSE; its
                    // wParam is 0, so this close records 0 as the close code.
                    return SendMessage(WM_CLOSE);
                default:
                    break;
            }
            return 0;
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION && m_widget) m_widget->BeginMove();
            return 0;
        case WM_NCLBUTTONDBLCLK:
            if (wParam == HTCAPTION && m_widget) m_widget->ToggleMaximize();
            return 0;
        default:
            return 0;
    }
}

bool CWindowWnd::PreTranslateMessage(UINT, WPARAM, LPARAM) { return false; }

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::DestroyWindow() {
    if (!m_hWnd) return;
    HWND hWnd = m_hWnd;
    // WM_DESTROY runs while the handle is still in the table, so the handler can still reach the
    // window.
    HandleMessage(WM_DESTROY, 0, 0);
    dui::WindowTable::Remove(hWnd);
    m_hWnd = nullptr;
    if (m_endpoint) m_endpoint->Shutdown();
    m_endpoint = nullptr;
    m_widget->Detach();
    m_widget->hide();
    // Deferred: the widget may be delivering the very message that closed the window.
    m_widget->deleteLater();
    m_widget = nullptr;
    // Modal loops end only after the widget is gone, and they return the close code stored by
    // WM_CLOSE.
    dui::EndModalLoopsOf(hWnd, static_cast<int>(m_closeCode));
    OnFinalMessage(hWnd);
}
