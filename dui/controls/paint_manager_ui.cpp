/*
 * Runs one window's control tree. Init ties the manager to the window widget found in the window
 * table and creates its timers; AttachDialog installs the root and queues a layout. Layout is
 * deferred: NeedUpdate marks the tree dirty and queues one UpdateLayout through
 * RunLaterWhileAlive, and PaintSurface lays out first if that is still pending or the client size
 * changed. Input goes to the CInputRouter, notifications go to the notifiers in the order added,
 * and a focus change sends KILLFOCUS to the old control before SETFOCUS to the new. Removed
 * controls wait in m_delayedCleanup for deletion on a later turn of the event loop, and the
 * m_alive flag turns queued tasks into no-ops once the manager is gone.
 */
#include "dui/controls/paint_manager_ui.h"

#include <QCursor>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "dui/controls/control_ui.h"
#include "dui/controls/input_router.h"
#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/internal/control_timers.h"
#include "dui/controls/internal/render_engine.h"
#include "dui/core/internal/window_table.h"
#include "dui/core/internal/window_widget.h"
#include "dui/core/window_api.h"
#include "dui/resources/resource_manager.h"
#include "platform/clock.h"

namespace {

// The skin's family comes first with fallback families after it; the pixel size is held at 1 or
// more, so a zero or negative size still yields a usable font.
QFont MakeFont(const std::u16string& family, int size, bool bold, bool underline, bool italic) {
    QFont font;
    // Skins name Windows fonts; the CJK fallbacks render the same texts on Linux.
    font.setFamilies({QString::fromStdU16String(family), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(std::max(size, 1));
    font.setBold(bold);
    font.setUnderline(underline);
    font.setItalic(italic);
    return font;
}

// FindControl visitor collecting every control whose name matches; data is a pair of the name and
// the output vector, and returning nullptr keeps the walk going.
CControlUI* CollectByName(CControlUI* control, void* data) {
    auto* search = static_cast<std::pair<const std::u16string*, std::vector<CControlUI*>*>*>(data);
    if (control->GetName() == *search->first) search->second->push_back(control);
    return nullptr;
}

// A non-null return ends the search, so the first control with the name is the result.
CControlUI* MatchName(CControlUI* control, void* data) {
    return control->GetName() == *static_cast<const std::u16string*>(data) ? control : nullptr;
}

// Takes the first control the walk offers; the flags passed with it decide which control that is.
CControlUI* MatchAny(CControlUI* control, void*) { return control; }

// A tab stop needs the TABSTOP flag and must be enabled and keyboard-enabled; visibility is left
// to the caller's search flags.
CControlUI* CollectTabStops(CControlUI* control, void* data) {
    if ((control->GetControlFlags() & UIFLAG_TABSTOP) && control->IsEnabled() &&
        control->IsKeyboardEnabled()) {
        static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
    }
    return nullptr;
}

// True when candidate is ancestor itself or lies below it; a null candidate gives false.
bool IsWithin(CControlUI* candidate, CControlUI* ancestor) {
    for (CControlUI* c = candidate; c; c = c->GetParent()) {
        if (c == ancestor) return true;
    }
    return false;
}

}  // namespace

// The default font answers every GetFont miss until AddFont marks another font as default.
CPaintManagerUI::CPaintManagerUI()
    : m_input(std::make_unique<CInputRouter>(*this)),
      m_defaultFont(MakeFont(u"微软雅黑", 12, false, false, false)) {}

// Order matters: the widget stops calling into this surface, timers stop before the controls they
// name are deleted, parked controls go, then the root. m_alive is destroyed after this body, which
// expires the weak_ptr held by any queued task.
CPaintManagerUI::~CPaintManagerUI() {
    if (dui::WindowWidget* widget = Widget()) widget->SetSurface(nullptr);
    m_timers.reset();
    for (CControlUI* control : m_delayedCleanup) delete control;
    m_delayedCleanup.clear();
    CControlUI* root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
}

void CPaintManagerUI::Init(HWND hWnd) {
    m_hWnd = hWnd;
    dui::WindowEntry entry;
    // A window with no entry or no receiver leaves the manager unattached: no widget and no
    // timers, so SetTimer returns false and GetClientRect falls back to the init size.
    if (!dui::WindowTable::Find(hWnd, &entry) || !entry.receiver) return;
    auto* widget = static_cast<dui::WindowWidget*>(entry.receiver);
    m_widget = widget;
    widget->SetSurface(this);
    m_timers = std::make_unique<dui::ControlTimers>();
}

dui::WindowWidget* CPaintManagerUI::Widget() const {
    return static_cast<dui::WindowWidget*>(m_widget.data());
}

QWidget* CPaintManagerUI::GetPaintWidget() const { return m_widget.data(); }

QRect CPaintManagerUI::NativeRect(const RECT& rc) const {
    // Controls use client coordinates while the widget paints inside a margin, so native
    // rectangles shift by it on both axes.
    int margin = Widget() ? Widget()->Margin() : 0;
    return dui::ToQRect(rc).translated(margin, margin);
}

RECT CPaintManagerUI::GetClientRect() const {
    // Without a widget the client rect is the size set by SetInitSize, which the skin's "size"
    // attribute also calls.
    if (!Widget()) return RECT{0, 0, m_szInit.cx, m_szInit.cy};
    QSize size = Widget()->ClientRect().size();
    return RECT{0, 0, size.width(), size.height()};
}

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root) return false;
    // A replaced root is parked for delayed deletion rather than deleted now; attaching the same
    // root again only reinitialises it.
    if (m_pRoot && m_pRoot != root) AddDelayedCleanup(m_pRoot);
    m_pRoot = root;
    InitControls(root);
    NeedUpdate();
    return true;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control) return false;
    // Without an explicit parent the control keeps its current one.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    return true;
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    m_input->Forget(control);
    // Focus is dropped when it sits anywhere in the removed subtree, not only on the control
    // itself, and no KILLFOCUS is sent.
    if (IsWithin(m_pFocus, control)) m_pFocus = nullptr;
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
    if (!control) return;
    ReapObjects(control);
    // The control keeps this manager but loses its parent and is hidden while it waits for
    // deletion.
    control->SetManager(this, nullptr, false);
    control->SetVisible(false);
    m_delayedCleanup.push_back(control);
    // One task is queued per call, but the first to run swaps out the whole list, so later tasks
    // find it empty; swapping first also lets a destructor park more controls without disturbing
    // the loop.
    RunLaterWhileAlive([this] {
        std::vector<CControlUI*> doomed;
        doomed.swap(m_delayedCleanup);
        for (CControlUI* c : doomed) delete c;
    });
}

void CPaintManagerUI::RunLaterWhileAlive(std::function<void()> task) {
    // The task holds only a weak_ptr to m_alive; once the manager is destroyed lock() returns null
    // and the task is skipped.
    RunOnUiThread([alive = std::weak_ptr<bool>(m_alive), task = std::move(task)] {
        if (alive.lock()) task();
    });
}

CControlUI* CPaintManagerUI::FindControl(const std::u16string& name) const {
    // An empty name returns nullptr rather than matching the first unnamed control.
    if (!m_pRoot || name.empty()) return nullptr;
    // const_cast only satisfies the void* parameter; MatchName reads the name without changing it.
    return m_pRoot->FindControl(MatchName, const_cast<std::u16string*>(&name),
                                UIFIND_ALL | UIFIND_ME_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    if (!m_pRoot) return nullptr;
    return m_pRoot->FindControl(MatchAny, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

std::vector<CControlUI*> CPaintManagerUI::FindControlsByName(const std::u16string& name) const {
    std::vector<CControlUI*> found;
    if (!m_pRoot) return found;
    std::pair<const std::u16string*, std::vector<CControlUI*>*> search{&name, &found};
    m_pRoot->FindControl(CollectByName, &search, UIFIND_ALL | UIFIND_ME_FIRST);
    return found;
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    // The same control, null included, changes nothing and sends no events.
    if (control == m_pFocus) return;
    POINT none;
    if (CControlUI* old = m_pFocus) {
        // m_pFocus is cleared before KILLFOCUS is sent, so that event's handlers already see no
        // focus.
        m_pFocus = nullptr;
        CInputRouter::SendEvent(old, UIEVENT_KILLFOCUS, none);
        SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
    }
    // A control of another manager, a hidden one or a disabled one cannot take focus; focus then
    // stays empty, since the old control has already lost it.
    if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
        m_pFocus = control;
        CInputRouter::SendEvent(control, UIEVENT_SETFOCUS, none);
        SendNotify(control, DUI_MSGTYPE_SETFOCUS);
    }
}

bool CPaintManagerUI::SetNextTabControl(bool forward) {
    if (!m_pRoot) return false;
    std::vector<CControlUI*> stops;
    // Tab stops are listed in the walk's order, root first, and the cycle follows that order.
    m_pRoot->FindControl(CollectTabStops, &stops, UIFIND_VISIBLE | UIFIND_ME_FIRST);
    if (stops.empty()) return false;
    auto it = std::find(stops.begin(), stops.end(), m_pFocus);
    size_t index = 0;
    if (it != stops.end()) {
        size_t at = static_cast<size_t>(it - stops.begin());
        // Wraps at both ends: with 3 stops and focus on the last (at 2), forward gives (2+1)%3 =
        // 0, and backward from 0 gives (0+3-1)%3 = 2.
        index = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    } else if (!forward) {
        // With no focused stop, forward starts at the first stop and backward at the last.
        index = stops.size() - 1;
    }
    // Going through the control's own SetFocus lets overrides such as the native host also move
    // keyboard focus.
    stops[index]->SetFocus();
    return true;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    // Duplicates are ignored, so a notifier added twice still gets each message once.
    if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) == m_notifiers.end()) {
        m_notifiers.push_back(notifier);
    }
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
    if (it == m_notifiers.end()) return false;
    m_notifiers.erase(it);
    return true;
}

void CPaintManagerUI::SendNotify(CControlUI* control, const std::u16string& type, WPARAM wParam,
                                 LPARAM lParam) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    // ptMouse is the cursor in client coordinates, widget coordinates minus the margin (NativeRect
    // in reverse); without a widget it keeps its default.
    msg.dwTimestamp = GetTickCount();
    if (Widget()) {
        QPoint pos = Widget()->mapFromGlobal(QCursor::pos());
        msg.ptMouse = POINT{pos.x() - Widget()->Margin(), pos.y() - Widget()->Margin()};
    }
    msg.wParam = wParam;
    msg.lParam = lParam;
    // A notifier may add or remove notifiers while it runs.
    std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers) notifier->Notify(msg);
}

void CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
    if (std::find(m_preFilters.begin(), m_preFilters.end(), filter) == m_preFilters.end()) {
        m_preFilters.push_back(filter);
    }
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    auto it = std::find(m_preFilters.begin(), m_preFilters.end(), filter);
    if (it == m_preFilters.end()) return false;
    m_preFilters.erase(it);
    return true;
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    // Copied so a filter may add or remove filters while it runs; the first that sets handled wins
    // and later filters never see the message.
    std::vector<IMessageFilterUI*> filters = m_preFilters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    return false;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    lRes = 0;
    // With no root there is nothing to route to; the message stays unhandled with result 0.
    if (!m_pRoot) return false;
    return m_input->Route(uMsg, wParam, lParam);
}

void CPaintManagerUI::Invalidate() {
    if (QWidget* widget = GetPaintWidget()) widget->update();
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
    if (QWidget* widget = GetPaintWidget()) widget->update(NativeRect(rc));
}

void CPaintManagerUI::NeedUpdate() {
    m_bUpdateNeeded = true;
    Invalidate();
    // At most one layout task is queued; further calls only mark the tree dirty and invalidate.
    if (m_bLayoutQueued) return;
    m_bLayoutQueued = true;
    RunLaterWhileAlive([this] {
        m_bLayoutQueued = false;
        // The flag is checked again because a paint may have laid the tree out in the meantime.
        if (m_bUpdateNeeded) UpdateLayout();
    });
}

void CPaintManagerUI::UpdateLayout() {
    m_bUpdateNeeded = false;
    // The root always gets the full client rect; its SetPos lays out the rest of the tree.
    if (m_pRoot) m_pRoot->SetPos(GetClientRect(), true);
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    m_szInit = SIZE{cx, cy};
    // Without a widget only the stored size changes, and GetClientRect reports it until one
    // exists.
    if (Widget()) Widget()->SetClientSize(cx, cy);
}

void CPaintManagerUI::ApplyFrameStyle() {
    if (Widget()) Widget()->SetFrameStyle(m_frame);
}

void CPaintManagerUI::SetWindowAttribute(const std::u16string& name, const std::u16string& value) {
    SIZE size;
    RECT rect;
    DWORD color = 0;
    int number = 0;
    bool flag = false;
    // A reference, so the shadow branches below write straight into m_frame.
    dui::ShadowStyle& shadow = m_frame.shadow;
    if (name == u"size" && dui::ParseSize(value, &size)) {
        SetInitSize(size.cx, size.cy);
    } else if (name == u"caption" && dui::ParseRect(value, &rect)) {
        m_frame.caption = rect;
    } else if (name == u"sizebox" && dui::ParseRect(value, &rect)) {
        m_frame.sizebox = rect;
    } else if (name == u"mininfo" && dui::ParseSize(value, &size)) {
        m_frame.minInfo = size;
    } else if (name == u"roundcorner" && dui::ParseSize(value, &size)) {
        m_frame.roundCorner = size;
    } else if (name == u"showshadow" && dui::ParseBool(value, &flag)) {
        shadow.enabled = flag;
    } else if (name == u"shadowsize" && dui::ParseInt(value, &number)) {
        // Shadow size is held to 0..40: 55 becomes 40 and -3 becomes 0.
        shadow.size = std::clamp(number, 0, 40);
    } else if (name == u"shadowsharpness" && dui::ParseInt(value, &number)) {
        shadow.sharpness = number;
    } else if (name == u"shadowdarkness" && dui::ParseInt(value, &number)) {
        shadow.darkness = number;
    } else if (name == u"shadowposition" && dui::ParseSize(value, &size)) {
        shadow.position = POINT{size.cx, size.cy};
    } else if (name == u"shadowcolor" && dui::ParseColor(value, &color)) {
        shadow.color = dui::ToTextColor(color);
    } else if (name == u"defaultfontcolor" && dui::ParseColor(value, &color)) {
        m_dwDefaultFontColor = color;
    } else if (name == u"disabledfontcolor" && dui::ParseColor(value, &color)) {
        m_dwDefaultDisabledColor = color;
    } else if (name == u"linkfontcolor" && dui::ParseColor(value, &color)) {
        m_dwDefaultLinkColor = color;
    } else if (name == u"linkhoverfontcolor" && dui::ParseColor(value, &color)) {
        m_dwDefaultLinkHoverColor = color;
    } else {
        std::fprintf(stderr, "skin: Window attribute %s=\"%s\" is unknown or malformed\n",
                     QString::fromStdU16String(name).toUtf8().constData(),
                     QString::fromStdU16String(value).toUtf8().constData());
        // An unknown or malformed attribute is reported on stderr and returns before the frame
        // style is reapplied; every accepted one reapplies it.
        return;
    }
    ApplyFrameStyle();
}

void CPaintManagerUI::AddFont(int id, const std::u16string& family, int size, bool bold,
                              bool underline, bool italic, bool isDefault) {
    QFont font = MakeFont(family, size, bold, underline, italic);
    // A repeated id replaces the earlier font; isDefault also makes it the fallback for GetFont.
    m_fonts[id] = font;
    if (isDefault) m_defaultFont = font;
}

QFont CPaintManagerUI::GetFont(int id) const {
    auto it = m_fonts.find(id);
    // Id -1 and any id never added resolve to the default font.
    return it == m_fonts.end() ? m_defaultFont : it->second;
}

void CPaintManagerUI::AddDefaultAttributeList(const std::u16string& className,
                                              const std::u16string& list) {
    m_defaultAttributes[className] = list;
}

std::u16string CPaintManagerUI::GetDefaultAttributeList(const std::u16string& className) const {
    auto it = m_defaultAttributes.find(className);
    // An unknown class gets an empty list.
    return it == m_defaultAttributes.end() ? std::u16string() : it->second;
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
    // Before Init there are no timers, so setting or killing one reports false.
    return m_timers && m_timers->Set(control, id, elapseMs);
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
    return m_timers && m_timers->Kill(control, id);
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
    if (m_timers) m_timers->KillAll(control);
}

void CPaintManagerUI::SetCursor(int qtCursorShape) {
    if (QWidget* widget = GetPaintWidget()) {
        widget->setCursor(QCursor(static_cast<Qt::CursorShape>(qtCursorShape)));
    }
}

void CPaintManagerUI::PaintSurface(QPainter& painter, const QRect& dirty) {
    RECT client = GetClientRect();
    // Lays out first when a layout is pending or the root's position no longer matches the client
    // rect, so a paint never uses stale positions.
    if (m_bUpdateNeeded || (m_pRoot && m_pRoot->GetPos() != client)) UpdateLayout();
    painter.fillRect(dui::ToQRect(client), Qt::white);
    if (m_pRoot) {
        // QRect's right and bottom are inclusive while RECT's are exclusive, hence +1: a dirty
        // QRect(0,0,100,50) has right 99 and bottom 49 and becomes {0,0,100,50}.
        RECT paint{dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1};
        m_pRoot->DoPaint(painter, paint);
    }
}

// The size arguments are ignored; UpdateLayout reads the size back through GetClientRect.
void CPaintManagerUI::SurfaceResized(int, int) { UpdateLayout(); }

bool CPaintManagerUI::IsCaptionAt(POINT pt) {
    RECT client = GetClientRect();
    const RECT& caption = m_frame.caption;
    // The band's left and right are insets from the client edges, its top and bottom offsets from
    // the top: with caption {0,0,0,30} in a 400-wide window, x runs 0..399 and y 0..29.
    if (pt.x < client.left + caption.left || pt.x >= client.right - caption.right ||
        pt.y < caption.top || pt.y >= caption.bottom) {
        return false;
    }
    CControlUI* control = FindControl(pt);
    // Inside the band, empty space and controls without UIFLAG_TABSTOP count as caption, so tab
    // stops there, such as a native host, still get the click.
    return !control || (control->GetControlFlags() & UIFLAG_TABSTOP) == 0;
}
