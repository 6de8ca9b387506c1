#pragma once
// The Qt widget under a toolkit window: it turns Qt's input, resize and close events into window
// messages for its CWindowWnd, paints through the window's surface, runs the window's timers and
// draws the frameless frame (caption drag, size box, drop shadow). Internal to the toolkit.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <map>

#include "dui/core/win_types.h"
#include "dui/core/window_surface.h"

class CWindowWnd;

namespace dui {

class WindowWidget : public QWidget {
public:
    explicit WindowWidget(CWindowWnd* owner);

    // The owner is being destroyed: no more messages.
    void Detach();
    CWindowWnd* Owner() const { return m_owner; }
    void SetSurface(IWindowSurface* surface) { m_surface = surface; }
    void SetFrameStyle(const FrameStyle& style);
    const FrameStyle& GetFrameStyle() const { return m_frame; }

    // Width of the shadow band around the client area; 0 while maximised.
    int Margin() const;
    QRect ClientRect() const;
    void SetClientSize(int cx, int cy);
    QPoint ClientToWidget(POINT pt) const;

    void BeginMove();
    void ToggleMaximize();

    void StartTimer(UINT_PTR id, UINT elapseMs);
    bool StopTimer(UINT_PTR id);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    LPARAM ClientPos(const QPointF& widgetPos) const;
    Qt::Edges EdgesAt(const QPoint& widgetPos) const;
    void PaintShadow(QPainter& painter);
    void SendSize();

    CWindowWnd* m_owner;
    IWindowSurface* m_surface = nullptr;
    FrameStyle m_frame;
    std::map<int, UINT_PTR> m_timerIds;  // Qt timer id -> window timer id
    bool m_moving = false;               // moving by hand where the window system cannot
    QPoint m_moveOffset;
    QSize m_lastSize;
    int m_lastSizeType = -1;
};

// The toolkit window whose widget is the given widget or holds it; null if none.
WindowWidget* WindowWidgetOf(QWidget* widget);

// Maps a key of Qt to the virtual key code of WM_KEYDOWN; 0 for keys without one.
unsigned VirtualKeyOf(int qtKey);
// The modifier keys of the key press being handled (Qt's own record knows only those the window
// system delivered, not a key event sent to a widget), else those down now; what GetKeyState
// answers from.
Qt::KeyboardModifiers KeyModifiersOfInput();

}  // namespace dui
