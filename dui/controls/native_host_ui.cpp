/*
 * Hosts a native widget inside a control. Each call that changes the control's manager, position,
 * visibility or enabled state ends in SyncWidget, which reparents the widget to the manager's
 * paint widget, places it through WidgetArea and NativeRect, and shows it only while the control
 * is visible with a non-empty rectangle. Focus runs both ways: the toolkit focusing this control
 * gives the widget keyboard focus, and the application's focus entering the widget moves the
 * toolkit's focus here. The widget is held through a QPointer, so a widget destroyed elsewhere
 * reads as null.
 */
#include "dui/controls/native_host_ui.h"

#include <QApplication>
#include <QWidget>

#include "dui/controls/paint_manager_ui.h"

CNativeHostUI::CNativeHostUI() = default;

// Deleting null does nothing, so a widget never set or already destroyed (the QPointer then reads
// null) needs no check.
CNativeHostUI::~CNativeHostUI() { delete m_widget.data(); }

std::u16string CNativeHostUI::GetClass() const { return u"NativeHost"; }

void* CNativeHostUI::GetInterface(const std::u16string& name) {
    if (name == u"NativeHost") return this;
    return CControlUI::GetInterface(name);
}

// UIFLAG_TABSTOP puts the host in SetNextTabControl's cycle and keeps a click on it inside the
// caption band from counting as caption in IsCaptionAt.
UINT CNativeHostUI::GetControlFlags() const { return UIFLAG_TABSTOP; }

void CNativeHostUI::SetNativeWidget(QWidget* widget) {
    // Returning for the same widget avoids the delete below, which would otherwise destroy the
    // widget just handed in.
    if (m_widget == widget) return;
    delete m_widget.data();
    m_widget = widget;
    if (!widget) return;
    // A click straight into the widget moves the toolkit's focus here too.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The widget is the connection's context object, so Qt drops this handler once the widget
        // is deleted, as the destructor and a replacing SetNativeWidget do.
        QObject::connect(app, &QApplication::focusChanged, widget,
                         [this, widget](QWidget*, QWidget* now) {
                             // Reacts only when focus lands on the widget or a descendant of it,
                             // and only if the toolkit does not already count this control as
                             // focused.
                             if (now && (now == widget || widget->isAncestorOf(now)) &&
                                 m_pManager && !m_bFocused) {
                                 m_pManager->SetFocus(this);
                             }
                         });
    }
    // Keeps a widget that has no window to join from appearing on its own; SyncWidget shows it
    // once the manager has a paint widget.
    if (!m_pManager || !m_pManager->GetPaintWidget()) widget->hide();
    SyncWidget();
}

void CNativeHostUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // The base call runs first so the widget joins the new manager's paint widget as soon as the
    // control is attached.
    CControlUI::SetManager(manager, parent, init);
    SyncWidget();
}

void CNativeHostUI::SyncWidget() {
    QWidget* widget = m_widget.data();
    QWidget* host = m_pManager ? m_pManager->GetPaintWidget() : nullptr;
    if (!widget || !host) return;
    // Reparenting only on change matters because setParent hides the widget; the visibility check
    // below shows it again when needed.
    if (widget->parentWidget() != host) widget->setParent(host);
    // NativeRect shifts by the window widget's margin: an area at (10,20) in a window with margin
    // 8 lands at (18,28) in the paint widget.
    widget->setGeometry(m_pManager->NativeRect(WidgetArea()));
    widget->setEnabled(IsEnabled());
    // An empty rectangle means the control has not been laid out yet, so the widget stays hidden
    // until SetPos gives it a size.
    bool show = IsVisible() && !IsRectEmpty(m_rcItem);
    // Returning when visibility is unchanged keeps the focus step below to the moment the widget
    // appears.
    if (show == widget->isVisible()) return;
    widget->setVisible(show);
    // Focused before it was first laid out (a bar just shown): the keys come now.
    if (show && m_pManager->GetFocus() == this) widget->setFocus(Qt::OtherFocusReason);
}

RECT CNativeHostUI::WidgetArea() const { return m_rcItem; }

void CNativeHostUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    SyncWidget();
}

void CNativeHostUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    SyncWidget();
}

void CNativeHostUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    SyncWidget();
}

void CNativeHostUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    SyncWidget();
}

void CNativeHostUI::SetFocus() {
    CControlUI::SetFocus();
    // Only a visible widget takes keyboard focus here; a hidden one gets it from SyncWidget when
    // it is shown.
    if (m_widget && m_widget->isVisible()) m_widget->setFocus(Qt::OtherFocusReason);
}

void CNativeHostUI::DoEvent(TEventUI& event) {
    // A UIEVENT_SETFOCUS from the manager, such as tabbing in through SetNextTabControl, passes
    // keyboard focus to the widget unless it already has it.
    if (event.Type == UIEVENT_SETFOCUS && m_widget && m_widget->isVisible() &&
        !m_widget->hasFocus()) {
        m_widget->setFocus(Qt::TabFocusReason);
    }
    CControlUI::DoEvent(event);
}
