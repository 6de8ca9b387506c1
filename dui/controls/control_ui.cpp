/*
 * The base of every control. It holds name, text, size limits, colours, images and the visible,
 * enabled and focused flags. Changes reach the paint manager as repaint (Invalidate) or relayout
 * (NeedUpdate) requests, and both do nothing until a manager is set. Skin attributes arrive as
 * name/value strings through SetAttribute, singly or parsed out of a quoted list, and unknown or
 * unparsable ones are reported on standard error. Painting runs a fixed sequence of hooks that
 * subclasses override. Events go through Event to DoEvent, where unhandled wheel and key events
 * climb to the parent.
 */
#include "dui/controls/control_ui.h"

#include <QPainter>
#include <cstdio>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/internal/render_engine.h"
#include "dui/controls/paint_manager_ui.h"

CControlUI::CControlUI() = default;

// Before the control goes away, the manager is told to kill its timers and reap objects that refer
// to it.
CControlUI::~CControlUI() {
    if (m_pManager) {
        m_pManager->KillTimer(this);
        m_pManager->ReapObjects(this);
    }
}

std::u16string CControlUI::GetClass() const { return u"Control"; }

void* CControlUI::GetInterface(const std::u16string& name) {
    return name == u"Control" ? this : nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

void CControlUI::SetName(const std::u16string& name) { m_sName = name; }

void CControlUI::SetText(const std::u16string& text) {
    // Setting the same text again does not cause a repaint.
    if (m_sText == text) return;
    m_sText = text;
    Invalidate();
}

void CControlUI::SetToolTip(const std::u16string& text) { m_sToolTip = text; }

void CControlUI::SetUserData(const std::u16string& data) { m_sUserData = data; }

// Init runs only when a manager is given and init is requested; detaching passes a null manager
// and skips it.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    m_pManager = manager;
    m_pParent = parent;
    if (init && manager) Init();
}

// Inverted rectangles collapse to zero size; for example, {10,10,5,20} becomes right = 10, width
// 0. Both the old and the new area are repainted so a moved control leaves no trace, and nothing
// is repainted when the rectangle is unchanged.
void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    RECT old = m_rcItem;
    m_rcItem = rc;
    if (bNeedInvalidate && m_pManager && old != rc) {
        m_pManager->Invalidate(old);
        Invalidate();
    }
}

void CControlUI::SetPadding(RECT rc) {
    m_rcPadding = rc;
    NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
    // A negative value is ignored and the previous one kept; zero is accepted. The same rule holds
    // for the min and max setters below.
    if (cx < 0) return;
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) return;
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
    if (cx < 0) return;
    m_cxyMin.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
    if (cx < 0) return;
    m_cxyMax.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
    if (cy < 0) return;
    m_cxyMin.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
    if (cy < 0) return;
    m_cxyMax.cy = cy;
    NeedParentUpdate();
}

// The base ignores the available size and returns the fixed size as stored.
SIZE CControlUI::EstimateSize(SIZE) { return m_cxyFixed; }

// Hiding a focused control drops the focus. Relayout is asked for only when IsVisible's answer
// actually changes, not on every change of the own flag.
void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible) return;
    bool wasVisible = IsVisible();
    m_bVisible = visible;
    if (m_bFocused && !visible && m_pManager) m_pManager->SetFocus(nullptr);
    if (IsVisible() != wasVisible) NeedParentUpdate();
}

// No change check and no relayout here; containers call this down their subtree when their own
// visibility changes.
void CControlUI::SetInternVisible(bool visible) {
    m_bInternVisible = visible;
    if (!visible && m_bFocused && m_pManager) m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) return;
    m_bEnabled = enabled;
    Invalidate();
}

void CControlUI::SetMouseEnabled(bool enabled) { m_bMouseEnabled = enabled; }

void CControlUI::SetFocus() {
    if (m_pManager) m_pManager->SetFocus(this);
}

void CControlUI::SetBkColor(DWORD color) {
    m_dwBackColor = color;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
    m_dwBorderColor = color;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD color) {
    m_dwFocusBorderColor = color;
    Invalidate();
}

void CControlUI::SetBorderSize(int size) { SetBorderSize(RECT{size, size, size, size}); }

void CControlUI::SetBorderSize(RECT rc) {
    m_rcBorderSize = rc;
    Invalidate();
}

void CControlUI::SetBorderRound(SIZE round) {
    m_cxyBorderRound = round;
    Invalidate();
}

void CControlUI::SetBkImage(const std::u16string& image) {
    m_sBkImage = image;
    Invalidate();
}

void CControlUI::ReportUnknownAttribute(const std::u16string& name) const {
    std::fprintf(stderr, "skin: unknown attribute \"%s\" on %s \"%s\"\n",
                 QString::fromStdU16String(name).toUtf8().constData(),
                 QString::fromStdU16String(GetClass()).toUtf8().constData(),
                 QString::fromStdU16String(m_sName).toUtf8().constData());
}

// A value that fails to parse drops to the final branch, so width="abc" is reported just like a
// misspelt attribute name.
void CControlUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    RECT rect;
    SIZE size;
    DWORD color = 0;
    int number = 0;
    bool flag = false;
    if (name == u"name") {
        SetName(value);
    } else if (name == u"text") {
        SetText(value);
    } else if (name == u"tooltip") {
        SetToolTip(value);
    } else if (name == u"userdata") {
        SetUserData(value);
    } else if (name == u"pos" || name == u"float") {
        // Layouts place every control; absolute positions are not offered.
        ReportUnknownAttribute(name);
    } else if (name == u"padding" && dui::ParseRect(value, &rect)) {
        SetPadding(rect);
    } else if (name == u"width" && dui::ParseInt(value, &number)) {
        SetFixedWidth(number);
    } else if (name == u"height" && dui::ParseInt(value, &number)) {
        SetFixedHeight(number);
    } else if (name == u"minwidth" && dui::ParseInt(value, &number)) {
        SetMinWidth(number);
    } else if (name == u"maxwidth" && dui::ParseInt(value, &number)) {
        SetMaxWidth(number);
    } else if (name == u"minheight" && dui::ParseInt(value, &number)) {
        SetMinHeight(number);
    } else if (name == u"maxheight" && dui::ParseInt(value, &number)) {
        SetMaxHeight(number);
    } else if (name == u"visible" && dui::ParseBool(value, &flag)) {
        SetVisible(flag);
    } else if (name == u"enabled" && dui::ParseBool(value, &flag)) {
        SetEnabled(flag);
    } else if (name == u"mouse" && dui::ParseBool(value, &flag)) {
        SetMouseEnabled(flag);
    } else if (name == u"keyboard" && dui::ParseBool(value, &flag)) {
        SetKeyboardEnabled(flag);
    } else if (name == u"bkcolor" && dui::ParseColor(value, &color)) {
        SetBkColor(color);
    } else if (name == u"bordercolor" && dui::ParseColor(value, &color)) {
        SetBorderColor(color);
    } else if (name == u"focusbordercolor" && dui::ParseColor(value, &color)) {
        SetFocusBorderColor(color);
    } else if (name == u"bordersize" && dui::ParseRect(value, &rect)) {
        SetBorderSize(rect);
    } else if (name == u"borderround" && dui::ParseSize(value, &size)) {
        SetBorderRound(size);
    } else if (name == u"bkimage") {
        SetBkImage(value);
    } else {
        ReportUnknownAttribute(name);
    }
}

// Reads name="value" pairs with either quote kind; names are trimmed and values taken verbatim up
// to the matching quote. For example, width="30" text='a"b' sets width 30 and text a"b. It stops
// silently at the first malformed pair, keeping the pairs applied before it.
void CControlUI::ApplyAttributeList(const std::u16string& list) {
    QString text = QString::fromStdU16String(list);
    int pos = 0;
    while (pos < text.size()) {
        int eq = text.indexOf(QLatin1Char('='), pos);
        if (eq < 0 || eq + 1 >= text.size()) break;
        QString name = text.mid(pos, eq - pos).trimmed();
        QChar quote = text[eq + 1];
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\'')) break;
        int end = text.indexOf(quote, eq + 2);
        if (end < 0) break;
        SetAttribute(name.toStdU16String(), text.mid(eq + 2, end - eq - 2).toStdU16String());
        pos = end + 1;
    }
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    // A control with mouse input disabled is never found by a hit test; otherwise proc alone
    // decides whether this control matches.
    if ((flags & UIFIND_HITTEST) &&
        (!m_bMouseEnabled || !PtInRect(m_rcItem, *static_cast<POINT*>(data)))) {
        return nullptr;
    }
    return proc(this, data);
}

void CControlUI::Invalidate() {
    // Repaint is asked for only while the control is visible and managed.
    if (m_pManager && IsVisible()) m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate() {
    if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
    // Both requests go to the manager's single update, so the parent is not singled out.
    if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::DoInit() {}

void CControlUI::Init() {
    // The flag makes DoInit run once even when a control is attached to a manager again.
    if (m_bInited) return;
    m_bInited = true;
    DoInit();
}

void CControlUI::Event(TEventUI& event) { DoEvent(event); }

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        // The focus flag follows the manager's focus events and picks the border colour in
        // PaintBorder.
        case UIEVENT_SETFOCUS:
            m_bFocused = true;
            Invalidate();
            break;
        case UIEVENT_KILLFOCUS:
            m_bFocused = false;
            Invalidate();
            break;
        case UIEVENT_SCROLLWHEEL:
        case UIEVENT_KEYDOWN:
            // Not for this control: its container may scroll or use the key.
            if (m_pParent) m_pParent->DoEvent(event);
            break;
        default:
            break;
    }
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::DoPaint(QPainter& painter, const RECT& rcPaint) {
    RECT overlap{std::max(rcPaint.left, m_rcItem.left), std::max(rcPaint.top, m_rcItem.top),
                 std::min(rcPaint.right, m_rcItem.right),
                 std::min(rcPaint.bottom, m_rcItem.bottom)};
    // Nothing is drawn when the paint rectangle misses the control. The layers go background
    // colour, background image, status image, text, border, each over the last.
    if (IsRectEmpty(overlap)) return;
    PaintBkColor(painter);
    PaintBkImage(painter);
    PaintStatusImage(painter);
    PaintText(painter);
    PaintBorder(painter);
}

void CControlUI::PaintBkColor(QPainter& painter) {
    // A rounded fill needs a positive round width and a nonzero top (alpha) byte; the round values
    // are halved into radii, so borderround 8,8 draws radius 4.
    if (m_cxyBorderRound.cx > 0 && (m_dwBackColor >> 24) != 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dui::ToQColor(m_dwBackColor));
        painter.drawRoundedRect(dui::ToQRect(m_rcItem), m_cxyBorderRound.cx / 2.0,
                                m_cxyBorderRound.cy / 2.0);
        painter.restore();
        return;
    }
    dui::DrawColor(painter, m_rcItem, m_dwBackColor);
}

void CControlUI::PaintBkImage(QPainter& painter) { DrawImage(painter, m_sBkImage, m_rcItem); }

void CControlUI::PaintStatusImage(QPainter&) {}

void CControlUI::PaintText(QPainter&) {}

void CControlUI::PaintBorder(QPainter& painter) {
    // The focus border colour replaces the normal one only when the control is focused and the
    // colour is nonzero.
    DWORD color = (m_bFocused && m_dwFocusBorderColor) ? m_dwFocusBorderColor : m_dwBorderColor;
    dui::DrawBorder(painter, m_rcItem, m_rcBorderSize, color, m_cxyBorderRound);
}

bool CControlUI::DrawImage(QPainter& painter, const std::u16string& image, const RECT& rc) {
    return dui::DrawImage(painter, rc, image);
}
