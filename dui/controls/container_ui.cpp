/*
 * Holds an ordered vector of owned child pointers; that order is paint order, and hit tests walk
 * it top first on request. Adding a child hooks it to the container's manager and effective
 * visibility. Removing one either hands it back, passes it to the manager for delayed deletion, or
 * deletes it at once when there is no manager. The base layout stretches every visible child over
 * the inner rectangle minus the child's padding. The alignment helper and child padding are kept
 * for subclasses, and visibility changes cascade down through SetInternVisible.
 */
#include "dui/controls/container_ui.h"

#include <QPainter>
#include <algorithm>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/internal/render_engine.h"
#include "dui/controls/paint_manager_ui.h"

CContainerUI::CContainerUI() = default;

// Deletes only the children still held; earlier removals were handed back, deferred or deleted
// already.
CContainerUI::~CContainerUI() {
    for (CControlUI* item : m_items) delete item;
}

std::u16string CContainerUI::GetClass() const { return u"Container"; }

void* CContainerUI::GetInterface(const std::u16string& name) {
    if (name == u"Container") return this;
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The target index must already exist, so a control can move but never append. For example,
// [A,B,C] with SetItemIndex(A,2) becomes [B,C,A].
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    int from = GetItemIndex(control);
    if (from < 0 || index < 0 || index >= GetCount()) return false;
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + index, control);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control) return false;
    // For example, with 3 items an index of 7 or -1 becomes 3, an append.
    if (index < 0 || index > GetCount()) index = GetCount();
    m_items.insert(m_items.begin() + index, control);
    // A child added to a hidden container starts out hidden through the inherited flag.
    control->SetInternVisible(IsVisible());
    if (m_pManager) {
        // Without a manager only the parent link is set, with init off, so Init waits until the
        // tree is attached to a manager.
        m_pManager->InitControls(control, this);
    } else {
        control->SetManager(nullptr, this, false);
    }
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
    int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
    CControlUI* control = GetItemAt(index);
    if (!control) return false;
    m_items.erase(m_items.begin() + index);
    // The caller now owns the control; the manager is only told to reap it.
    if (doNotDestroy) {
        if (m_pManager) m_pManager->ReapObjects(control);
    } else if (m_pManager) {
        // Deletion is deferred through the manager; only an unmanaged container deletes at once.
        m_pManager->AddDelayedCleanup(control);
    } else {
        delete control;
    }
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    while (!m_items.empty()) RemoveAt(GetCount() - 1);
}

void CContainerUI::SetInset(RECT rc) {
    m_rcInset = rc;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    NeedUpdate();
}

void CContainerUI::SetChildAlign(UINT align) {
    m_uChildAlign = align;
    NeedUpdate();
}

void CContainerUI::SetChildVAlign(UINT align) {
    m_uChildVAlign = align;
    NeedUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Children first, then this control; each child gets this container as its parent.
    for (CControlUI* item : m_items) item->SetManager(manager, this, init);
    CControlUI::SetManager(manager, parent, init);
}

RECT CContainerUI::InnerRect(const RECT& rc) const {
    return RECT{rc.left + m_rcInset.left, rc.top + m_rcInset.top, rc.right - m_rcInset.right,
                rc.bottom - m_rcInset.bottom};
}

// Vertical example: slot width 200, child width 50 and DT_CENTER give left += 75 and right = left
// + 50. Horizontal example: slot height 40, child height 20 and DT_BOTTOM give top += 20. A child
// larger than its slot gives negative room and shifts up or left.
RECT CContainerUI::AlignInSlot(const RECT& slot, SIZE size, bool horizontalLayout) const {
    RECT rc = slot;
    if (horizontalLayout) {
        int room = (slot.bottom - slot.top) - size.cy;
        if (m_uChildVAlign & DT_VCENTER) rc.top += room / 2;
        if (m_uChildVAlign & DT_BOTTOM) rc.top += room;
        rc.bottom = rc.top + size.cy;
    } else {
        int room = (slot.right - slot.left) - size.cx;
        if (m_uChildAlign & DT_CENTER) rc.left += room / 2;
        if (m_uChildAlign & DT_RIGHT) rc.left += room;
        rc.right = rc.left + size.cx;
    }
    return rc;
}

// Each visible child fills the whole inner rectangle less its own padding, so children overlap
// here. Hidden children keep their old rectangles.
void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    RECT inner = InnerRect(m_rcItem);
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) continue;
        const RECT& pad = item->GetPadding();
        item->SetPos(RECT{inner.left + pad.left, inner.top + pad.top, inner.right - pad.right,
                          inner.bottom - pad.bottom},
                     bNeedInvalidate);
    }
}

void CContainerUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    RECT rect;
    int number = 0;
    bool flag = false;
    if (name == u"inset" && dui::ParseRect(value, &rect)) {
        SetInset(rect);
    } else if (name == u"childpadding" && dui::ParseInt(value, &number)) {
        SetChildPadding(number);
    } else if (name == u"childalign") {
        // Any other value falls back to DT_LEFT here and to 0 (top) for childvalign.
        SetChildAlign(value == u"center" ? DT_CENTER : value == u"right" ? DT_RIGHT : DT_LEFT);
    } else if (name == u"childvalign") {
        SetChildVAlign(value == u"vcenter" ? DT_VCENTER : value == u"bottom" ? DT_BOTTOM : 0);
    } else if (name == u"mousechild" && dui::ParseBool(value, &flag)) {
        SetMouseChildEnabled(flag);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// For a hit test, data must point to a POINT. A point outside ends the search, and with mouse
// children off only the container itself is tried. By default children are tried before the
// container, so a child under the point wins; UIFIND_ME_FIRST reverses that. UIFIND_TOP_FIRST
// walks from the last child, which is painted last and so lies on top.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    if (flags & UIFIND_HITTEST) {
        if (!PtInRect(m_rcItem, *static_cast<POINT*>(data))) return nullptr;
        if (!m_bMouseChildEnabled) return CControlUI::FindControl(proc, data, flags);
    }
    if (flags & UIFIND_ME_FIRST) {
        if (CControlUI* found = CControlUI::FindControl(proc, data, flags)) return found;
    }
    if (flags & UIFIND_TOP_FIRST) {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            if (CControlUI* found = (*it)->FindControl(proc, data, flags)) return found;
        }
    } else {
        for (CControlUI* item : m_items) {
            if (CControlUI* found = item->FindControl(proc, data, flags)) return found;
        }
    }
    if (!(flags & UIFIND_ME_FIRST)) return CControlUI::FindControl(proc, data, flags);
    return nullptr;
}

void CContainerUI::PaintChildren(QPainter& painter, const RECT& rcPaint) {
    // The clip is intersected inside save/restore, so children cannot paint outside this control
    // and the clip does not outlive the call.
    painter.save();
    painter.setClipRect(dui::ToQRect(m_rcItem), Qt::IntersectClip);
    for (CControlUI* item : m_items) {
        if (item->IsVisible()) item->DoPaint(painter, rcPaint);
    }
    painter.restore();
}

void CContainerUI::DoPaint(QPainter& painter, const RECT& rcPaint) {
    RECT overlap{std::max(rcPaint.left, m_rcItem.left), std::max(rcPaint.top, m_rcItem.top),
                 std::min(rcPaint.right, m_rcItem.right),
                 std::min(rcPaint.bottom, m_rcItem.bottom)};
    if (IsRectEmpty(overlap)) return;
    PaintBkColor(painter);
    PaintBkImage(painter);
    PaintStatusImage(painter);
    PaintText(painter);
    // Children come after the text and before the border, so the border is drawn over them.
    PaintChildren(painter, rcPaint);
    PaintBorder(painter);
}
