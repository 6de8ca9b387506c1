/*
 * Turns Qt events of a frameless top-level widget into window messages for its CWindowWnd owner.
 * Mouse positions are shifted by the shadow Margin into client coordinates and packed into lParam,
 * and keys are mapped to virtual keys. Resizes and state changes become WM_SIZE, close requests
 * become WM_CLOSE, and Qt timers are mapped back to window timer ids. An application-wide filter
 * gives the owner's PreTranslateMessage the first look at key presses aimed at child widgets, and
 * globals stop the same press from reaching the window twice as Qt passes it upward. After Detach,
 * later events, queued messages and tasks are dropped.
 */
#include "dui/core/internal/window_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <cmath>
#include <optional>

#include "dui/core/internal/message_event.h"
#include "dui/core/internal/modal_loop.h"
#include "dui/core/internal/task_event.h"
#include "dui/core/window_wnd.h"

namespace dui {
namespace {

// Button-state bits that the button-down, double-click and move messages carry in wParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_MBUTTON = 0x0010;

// The key press last handed to a window's filters on its way to a native child. Qt passes a
// key the child leaves unused on to the child's parents with the same event; those see it
// as already filtered, and the window does not take it as its own.
struct FilteredKey {
    // The event is matched by address, key and timestamp together, so a later event that happens
    // to be allocated at the same address does not count as the same press.
    const QKeyEvent* event = nullptr;
    int key = 0;
    quint64 stamp = 0;
    // A QPointer reads null once the child is deleted, which makes AlreadyFiltered false from then
    // on.
    QPointer<QWidget> target;
};
FilteredKey g_filteredKey;
// Set by the filter when an already filtered press reaches the window widget itself; keyPressEvent
// swallows that one event and clears it.
const QKeyEvent* g_propagatedToWindow = nullptr;
// The modifiers of the key press a window is handling, while it handles it.
std::optional<Qt::KeyboardModifiers> g_keyModifiers;

// Sets what GetKeyState answers for as long as a key press is handled.
class KeyInput {
public:
    // Saving the outer value and restoring it in the destructor keeps nested key handling correct:
    // an inner press's modifiers last only while that inner press is handled.
    explicit KeyInput(const QKeyEvent& key) : outer_(g_keyModifiers) {
        g_keyModifiers = key.modifiers();
    }
    ~KeyInput() { g_keyModifiers = outer_; }
    KeyInput(const KeyInput&) = delete;
    KeyInput& operator=(const KeyInput&) = delete;

private:
    std::optional<Qt::KeyboardModifiers> outer_;
};

// True only for the very press that was last filtered, now arriving at a proper ancestor of the
// child it was filtered for. Example: a press filtered on an edit box inside a panel matches again
// at the panel, which is Qt propagating the unused key upward.
bool AlreadyFiltered(const QKeyEvent* key, QWidget* receiver) {
    const FilteredKey& last = g_filteredKey;
    return key == last.event && key->key() == last.key && key->timestamp() == last.stamp &&
           last.target && receiver != last.target && receiver->isAncestorOf(last.target);
}

// Keys aimed at a native child (an edit box, a web page) pass the window's message filters
// first.
class ChildKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Only key presses inside a toolkit window that still has an owner are looked at. Returning
    // true consumes the key, so the child never sees it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* target = qobject_cast<QWidget*>(watched);
        WindowWidget* window = WindowWidgetOf(target);
        if (!window || !window->Owner()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        bool propagated = AlreadyFiltered(key, target);
        // The window widget itself only records whether this press was propagated and resets the
        // record; returning false lets its keyPressEvent run.
        if (target == window) {
            g_propagatedToWindow = propagated ? key : nullptr;
            g_filteredKey = FilteredKey();
            return false;
        }
        if (propagated) return false;
        // Recorded before the mapping check, so that even an unmapped key is recognised when it
        // propagates to the child's parents.
        g_filteredKey = FilteredKey{key, key->key(), key->timestamp(), target};
        unsigned vk = VirtualKeyOf(key->key());
        if (vk == 0) return false;
        // Lets GetKeyState inside PreTranslateMessage see this press's modifiers; an lParam of 1
        // is a repeat count of one.
        const KeyInput input(*key);
        return window->Owner()->PreTranslateMessage(WM_KEYDOWN, vk, 1);
    }
};

// Installed once per process, and parented to qApp so it is deleted with the application. Without
// a qApp, installed stays false and a later window tries again.
void InstallChildKeyFilter() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new ChildKeyFilter(qApp));
}

// Non-client and wheel messages carry screen coordinates, truncated to int and packed into 16-bit
// halves.
LPARAM ScreenPos(const QPointF& global) {
    return MAKELPARAM(static_cast<int>(global.x()), static_cast<int>(global.y()));
}

}  // namespace

Qt::KeyboardModifiers KeyModifiersOfInput() {
    return g_keyModifiers.value_or(QGuiApplication::keyboardModifiers());
}

// Letters and digits map to their uppercase character codes, and F1 to F12 map from 0x70 onward.
// For example, Qt::Key_F3 becomes 0x72 and Qt::Key_C becomes 'C'.
unsigned VirtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Backtab; it becomes a plain VK_TAB, and handlers read Shift
        // through GetKeyState.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return VK_OEM_PLUS;
        case Qt::Key_Minus:
            return VK_OEM_MINUS;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        default:
            return 0;
    }
}

// window() gives the top-level widget; the dynamic_cast yields null for top-levels that are not
// toolkit windows.
WindowWidget* WindowWidgetOf(QWidget* widget) {
    return widget ? dynamic_cast<WindowWidget*>(widget->window()) : nullptr;
}

// Mouse tracking brings WM_MOUSEMOVE and size-box cursors without a pressed button. StrongFocus
// lets key presses reach the window, and with input methods disabled keys arrive as plain key
// events.
WindowWidget::WindowWidget(CWindowWnd* owner)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_owner(owner) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    InstallChildKeyFilter();
}

// Stopping every Qt timer means no WM_TIMER arrives for a gone owner, and without a surface the
// widget paints plain white.
void WindowWidget::Detach() {
    m_owner = nullptr;
    m_surface = nullptr;
    for (const auto& [qtId, id] : m_timerIds) killTimer(qtId);
    m_timerIds.clear();
}

// The client size is read before the style changes and applied again afterwards, so the client
// area keeps its size while the margin changes. Example: a 400x300 client with a new margin of 12
// gives a 424x324 widget.
void WindowWidget::SetFrameStyle(const FrameStyle& style) {
    QSize client = ClientRect().size();
    m_frame = style;
    // A shadow needs a see-through band around the client area; Qt only honours this before
    // the native window exists, which is the case while the skin is loaded.
    if (style.shadow.enabled && !testAttribute(Qt::WA_WState_Created)) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // The minimum size covers the client minimum plus the shadow band on both sides.
    if (style.minInfo.cx > 0 || style.minInfo.cy > 0) {
        setMinimumSize(style.minInfo.cx + 2 * Margin(), style.minInfo.cy + 2 * Margin());
    }
    SetClientSize(client.width(), client.height());
}

// The band is the shadow size plus the larger offset of the shadow. Example: size 10 at position
// (2,-4) gives 10+4 = 14. It is 0 without translucency, because no band can be shown then.
int WindowWidget::Margin() const {
    const ShadowStyle& shadow = m_frame.shadow;
    if (!shadow.enabled || !testAttribute(Qt::WA_TranslucentBackground) || isMaximized() ||
        isFullScreen()) {
        return 0;
    }
    return shadow.size + std::max(std::abs(shadow.position.x), std::abs(shadow.position.y));
}

QRect WindowWidget::ClientRect() const {
    int m = Margin();
    return rect().adjusted(m, m, -m, -m);
}

// Negative sizes count as 0 before both margins are added.
void WindowWidget::SetClientSize(int cx, int cy) {
    resize(std::max(cx, 0) + 2 * Margin(), std::max(cy, 0) + 2 * Margin());
}

QPoint WindowWidget::ClientToWidget(POINT pt) const {
    return QPoint(pt.x + Margin(), pt.y + Margin());
}

// Widget coordinates are truncated toward zero before the margin is taken off, so points in the
// shadow band come out negative.
LPARAM WindowWidget::ClientPos(const QPointF& widgetPos) const {
    int m = Margin();
    return MAKELPARAM(static_cast<int>(widgetPos.x()) - m, static_cast<int>(widgetPos.y()) - m);
}

// A detached widget answers 0 to every message.
LRESULT WindowWidget::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    return m_owner ? m_owner->HandleMessage(msg, wParam, lParam) : 0;
}

// The window system's own move is preferred. The fallback stores the cursor's offset from the
// window origin; mouseMoveEvent follows it while the left button is down, and mouseReleaseEvent
// ends it.
void WindowWidget::BeginMove() {
    QWindow* handle = windowHandle();
    if (handle && handle->startSystemMove()) return;
    // No window manager to ask (a bare X server): follow the mouse ourselves.
    m_moving = true;
    m_moveOffset = QCursor::pos() - pos();
}

void WindowWidget::ToggleMaximize() {
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

void WindowWidget::StartTimer(UINT_PTR id, UINT elapseMs) {
    // Starting an id that is already running replaces it rather than adding a second timer.
    StopTimer(id);
    // A window timer never fires before its time; Qt's default (coarse) one may, by 5 %.
    int qtId = startTimer(static_cast<int>(elapseMs), Qt::PreciseTimer);
    // Qt returns 0 when it cannot start a timer; nothing is recorded, so no WM_TIMER comes for
    // that id.
    if (qtId != 0) m_timerIds[qtId] = id;
}

// A linear search is needed because the map is keyed by Qt's id. The result is false when no timer
// with that window id runs.
bool WindowWidget::StopTimer(UINT_PTR id) {
    for (auto it = m_timerIds.begin(); it != m_timerIds.end(); ++it) {
        if (it->second == id) {
            killTimer(it->first);
            m_timerIds.erase(it);
            return true;
        }
    }
    return false;
}

bool WindowWidget::event(QEvent* e) {
    if (e->type() == kTaskEventType) {
        // A detached widget belongs to a window that is gone: the task dies with its event.
        if (m_owner) static_cast<TaskEvent*>(e)->task();
        return true;
    }
    if (e->type() != kMessageEventType) return QWidget::event(e);
    auto* message = static_cast<MessageEvent*>(e);
    // WM_QUIT never reaches the owner: it ends the modal loops with the exit code from wParam, and
    // it is answered even when the widget is detached.
    if (message->msg == WM_QUIT) {
        QuitModalLoops(static_cast<int>(message->wParam));
        message->Answer(0);
    } else if (m_owner) {
        message->HandOver();
        message->Answer(m_owner->HandleMessage(message->msg, message->wParam, message->lParam));
    }
    // Otherwise the window is gone; the event's destruction answers 0 and drops its arguments.
    return true;
}

void WindowWidget::PaintShadow(QPainter& painter) {
    const ShadowStyle& shadow = m_frame.shadow;
    // The shadow body is the client rectangle moved by the shadow offset. roundCorner holds
    // diameters, so halving them gives the radius.
    QRectF body = QRectF(ClientRect()).translated(shadow.position.x, shadow.position.y);
    qreal radius = std::max(m_frame.roundCorner.cx, m_frame.roundCorner.cy) / 2.0;
    painter.setPen(Qt::NoPen);
    // Rings from the outside in; sharpness sets how fast the shade falls off.
    qreal falloff = 1.0 + 2.0 * (255 - std::clamp(shadow.sharpness, 0, 255)) / 255.0;
    // Each ring is a filled rounded rectangle grown by i, so inner areas lie under several rings
    // and their alpha piles up toward the body. Example with size 4: the outer ring has closeness
    // 1-3.5/4 = 0.125, the inner ring 0.875. Dividing by size spreads the darkness over the
    // stacked rings.
    for (int i = shadow.size; i >= 1; --i) {
        qreal closeness = 1.0 - (i - 0.5) / shadow.size;
        QColor color = shadow.color;
        color.setAlphaF(std::clamp(shadow.darkness, 0, 255) / 255.0 * std::pow(closeness, falloff) /
                        shadow.size * 1.6);
        painter.setBrush(color);
        painter.drawRoundedRect(body.adjusted(-i, -i, i, i), radius + i, radius + i);
    }
}

void WindowWidget::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    // The shadow is painted before the clip is set, because it lies outside the client rectangle.
    if (Margin() > 0) PaintShadow(painter);
    QRect client = ClientRect();
    painter.setClipRect(client);
    // Corners are rounded only when the window is not maximised, since a maximised window fills
    // its area.
    if (m_frame.roundCorner.cx > 0 && !isMaximized()) {
        QPainterPath path;
        path.addRoundedRect(client, m_frame.roundCorner.cx / 2.0, m_frame.roundCorner.cy / 2.0);
        painter.setClipPath(path);
    }
    // After the translation the surface paints in client coordinates, and the dirty rectangle is
    // moved into the same space.
    painter.translate(client.topLeft());
    if (m_surface) {
        m_surface->PaintSurface(painter, e->rect().translated(-client.topLeft()));
    } else {
        painter.fillRect(QRect(QPoint(), client.size()), Qt::white);
    }
}

// Resizes and state changes both call this method, so WM_SIZE is sent only when the size or the
// kind of sizing really changes. The initial m_lastSizeType of -1 makes the first call always
// send.
void WindowWidget::SendSize() {
    QSize size = ClientRect().size();
    int type = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    if (size == m_lastSize && type == m_lastSizeType) return;
    m_lastSize = size;
    m_lastSizeType = type;
    // The surface is resized before WM_SIZE goes out, so handlers already see the new surface
    // size.
    if (m_surface) m_surface->SurfaceResized(size.width(), size.height());
    Dispatch(WM_SIZE, static_cast<WPARAM>(type), MAKELPARAM(size.width(), size.height()));
}

void WindowWidget::resizeEvent(QResizeEvent*) { SendSize(); }

void WindowWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Maximising changes Margin and so the client size, and the shadow and corners must be painted
    // again.
    if (e->type() == QEvent::WindowStateChange) {
        SendSize();
        update();
    }
}

void WindowWidget::closeEvent(QCloseEvent* e) {
    // The window system asks; the window's handlers decide through WM_CLOSE.
    e->ignore();
    Dispatch(WM_CLOSE, 0, 0);
}

void WindowWidget::timerEvent(QTimerEvent* e) {
    // Timers that were not started through StartTimer are ignored.
    auto it = m_timerIds.find(e->timerId());
    if (it != m_timerIds.end()) Dispatch(WM_TIMER, it->second, 0);
}

// The resize zones lie inside the client rectangle, each as wide as its sizebox side and measured
// inward. Example: client left 14 with sizebox left 4 makes x from 14 to 17 the left edge. Corners
// combine two edges, and points in the shadow band give none.
Qt::Edges WindowWidget::EdgesAt(const QPoint& widgetPos) const {
    const RECT& box = m_frame.sizebox;
    if (isMaximized() || isFullScreen()) return {};
    QRect client = ClientRect();
    if (!client.contains(widgetPos)) return {};
    Qt::Edges edges;
    if (widgetPos.x() < client.left() + box.left) edges |= Qt::LeftEdge;
    if (widgetPos.x() > client.right() - box.right) edges |= Qt::RightEdge;
    if (widgetPos.y() < client.top() + box.top) edges |= Qt::TopEdge;
    if (widgetPos.y() > client.bottom() - box.bottom) edges |= Qt::BottomEdge;
    return edges;
}

void WindowWidget::mousePressEvent(QMouseEvent* e) {
    QPoint pos = e->position().toPoint();
    // Presses in the shadow band are dropped.
    if (!ClientRect().contains(pos)) return;
    if (e->button() == Qt::LeftButton) {
        Qt::Edges edges = EdgesAt(pos);
        // A resize zone takes precedence over the caption, and the caption takes precedence over
        // an ordinary client press. When the system resize cannot start, the press falls through
        // to the checks below.
        if (edges && windowHandle() && windowHandle()->startSystemResize(edges)) return;
        LPARAM client = ClientPos(e->position());
        // IsCaptionAt receives the client point decoded from the packed lParam, so each coordinate
        // is cut to 16 bits.
        if (m_surface && m_surface->IsCaptionAt({GET_X_LPARAM(client), GET_Y_LPARAM(client)})) {
            Dispatch(WM_NCLBUTTONDOWN, HTCAPTION, ScreenPos(e->globalPosition()));
            return;
        }
        Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, client);
    } else if (e->button() == Qt::RightButton) {
        Dispatch(WM_RBUTTONDOWN, MK_RBUTTON, ClientPos(e->position()));
    } else if (e->button() == Qt::MiddleButton) {
        Dispatch(WM_MBUTTONDOWN, MK_MBUTTON, ClientPos(e->position()));
    }
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* e) {
    // Any release ends a manual move. Button-up messages carry 0 in wParam, because the button is
    // no longer down.
    m_moving = false;
    if (e->button() == Qt::LeftButton) {
        Dispatch(WM_LBUTTONUP, 0, ClientPos(e->position()));
    } else if (e->button() == Qt::RightButton) {
        Dispatch(WM_RBUTTONUP, 0, ClientPos(e->position()));
    } else if (e->button() == Qt::MiddleButton) {
        Dispatch(WM_MBUTTONUP, 0, ClientPos(e->position()));
    }
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    LPARAM client = ClientPos(e->position());
    if (m_surface && m_surface->IsCaptionAt({GET_X_LPARAM(client), GET_Y_LPARAM(client)})) {
        Dispatch(WM_NCLBUTTONDBLCLK, HTCAPTION, ScreenPos(e->globalPosition()));
    } else {
        Dispatch(WM_LBUTTONDBLCLK, MK_LBUTTON, client);
    }
}

void WindowWidget::mouseMoveEvent(QMouseEvent* e) {
    // A manual move takes precedence and sends no WM_MOUSEMOVE.
    if (m_moving && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPosition().toPoint() - m_moveOffset);
        return;
    }
    Dispatch(WM_MOUSEMOVE, (e->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0,
             ClientPos(e->position()));
    // The cursor follows the size box only while no button is held. Top-left and bottom-right
    // corners share one diagonal cursor, and the other two corners share the other.
    Qt::Edges edges = e->buttons() ? Qt::Edges() : EdgesAt(e->position().toPoint());
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) {
        setCursor(Qt::SizeFDiagCursor);
    } else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge)) {
        setCursor(Qt::SizeBDiagCursor);
    } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        setCursor(Qt::SizeHorCursor);
    } else if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        setCursor(Qt::SizeVerCursor);
    }
}

void WindowWidget::wheelEvent(QWheelEvent* e) {
    // Only the vertical delta is used; it goes into the high word as 16 bits. Example: one notch
    // up is 120, giving wParam 0x00780000.
    int delta = e->angleDelta().y();
    WPARAM wParam = static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16;
    Dispatch(WM_MOUSEWHEEL, wParam, ScreenPos(e->globalPosition()));
}

void WindowWidget::leaveEvent(QEvent*) { Dispatch(WM_MOUSELEAVE, 0, 0); }

void WindowWidget::keyPressEvent(QKeyEvent* e) {
    // This press was already offered to PreTranslateMessage on a child, so the window does not
    // take it as its own.
    if (e == g_propagatedToWindow) {
        g_propagatedToWindow = nullptr;
        return;
    }
    unsigned vk = VirtualKeyOf(e->key());
    // Modifiers are set even for unmapped keys, although only mapped keys are dispatched. lParam
    // carries Qt's repeat count.
    const KeyInput input(*e);
    if (vk != 0) Dispatch(WM_KEYDOWN, vk, static_cast<LPARAM>(e->count()));
}

void WindowWidget::focusInEvent(QFocusEvent*) { Dispatch(WM_SETFOCUS, 0, 0); }

void WindowWidget::focusOutEvent(QFocusEvent*) { Dispatch(WM_KILLFOCUS, 0, 0); }

bool WindowWidget::focusNextPrevChild(bool next) {
    // Tab on the window's own surface is a message for its controls.
    if (hasFocus()) return false;
    return QWidget::focusNextPrevChild(next);
}

}  // namespace dui
