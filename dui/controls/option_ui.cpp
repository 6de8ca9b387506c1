/*
 * Implements options, buttons with a selected state where options sharing a non-empty group name
 * under one manager's root exclude each other. Selected is the one place the state changes;
 * selecting a grouped option walks the whole tree with CollectGroup and deselects every peer
 * silently. SetGroup and SetManager rerun a selection made before the option had a group or a
 * window, so its peers are cleared then. Painting swaps in the selected text colour, background
 * colour and images while selected.
 */
#include "dui/controls/option_ui.h"

#include <utility>
#include <vector>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/paint_manager_ui.h"

namespace {

using GroupSearch = std::pair<const std::u16string*, std::vector<COptionUI*>*>;

// FindControl visitor gathering every option whose group equals the searched name; it returns
// nullptr so no control counts as a match and the walk goes on.
CControlUI* CollectGroup(CControlUI* control, void* data) {
    auto* search = static_cast<GroupSearch*>(data);
    // GetInterface answers only to classes that accept the name "Option", so other controls are
    // skipped.
    auto* option = static_cast<COptionUI*>(control->GetInterface(u"Option"));
    if (option && option->GetGroup() == *search->first) search->second->push_back(option);
    return nullptr;
}

}  // namespace

COptionUI::~COptionUI() = default;

std::u16string COptionUI::GetClass() const { return u"Option"; }

void* COptionUI::GetInterface(const std::u16string& name) {
    if (name == u"Option") return this;
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetGroup(const std::u16string& group) {
    m_sGroupName = group;
    // Joining a group where another option is selected already keeps that one.
    if (m_bSelected && !group.empty() && m_pManager) {
        // The flag is cleared so Selected(true, false) is not stopped by its equal-state return:
        // this option stays selected, the group's other options are deselected, and nothing is
        // notified.
        m_bSelected = false;
        Selected(true, false);
    }
}

void COptionUI::Selected(bool selected, bool triggerEvent) {
    // An unchanged state does nothing, so callers that need the group pass to run must clear
    // m_bSelected first, as SetGroup and SetManager do.
    if (m_bSelected == selected) return;
    m_bSelected = selected;
    Invalidate();
    // Without a manager there is no tree to search and nowhere to notify; SetManager settles the
    // group later.
    if (!m_pManager) return;
    if (m_sGroupName.empty()) {
        if (triggerEvent) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
        return;
    }
    // Deselecting a grouped option is silent and leaves the others alone; only the option becoming
    // selected notifies.
    if (!selected) return;
    std::vector<COptionUI*> group;
    GroupSearch search{&m_sGroupName, &group};
    // The search starts at the root, so peers anywhere in the window are found, not only siblings.
    if (CControlUI* root = m_pManager->GetRoot())
        root->FindControl(CollectGroup, &search, UIFIND_ALL);
    for (COptionUI* other : group) {
        // Each peer is passed false, which takes the silent return above, so triggerEvent has no
        // effect on them.
        if (other != this) other->Selected(false, triggerEvent);
    }
    if (triggerEvent) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) return false;
    // An ungrouped option toggles; a grouped one only selects, so clicking the selected option of
    // a group leaves it selected.
    Selected(m_sGroupName.empty() ? !m_bSelected : true);
    return true;
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CButtonUI::SetManager(manager, parent, init);
    // An option marked selected before it had a manager, for instance by a "selected" attribute
    // while parsing, runs its group pass now, silently.
    if (manager && m_bSelected && !m_sGroupName.empty()) {
        m_bSelected = false;
        Selected(true, false);
    }
}

void COptionUI::SetSelectedImage(const std::u16string& image) {
    m_sSelectedImage = image;
    Invalidate();
}

void COptionUI::SetSelectedTextColor(DWORD color) {
    m_dwSelectedTextColor = color;
    Invalidate();
}

void COptionUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    DWORD color = 0;
    bool flag = false;
    // A value that ParseBool or ParseColor rejects fails its branch and falls through to
    // CButtonUI::SetAttribute.
    if (name == u"group") {
        SetGroup(value);
    } else if (name == u"selected" && dui::ParseBool(value, &flag)) {
        Selected(flag);
    } else if (name == u"selectedimage") {
        SetSelectedImage(value);
    } else if (name == u"selectedhotimage") {
        m_sSelectedHotImage = value;
    } else if (name == u"selectedtextcolor" && dui::ParseColor(value, &color)) {
        SetSelectedTextColor(color);
    } else if (name == u"selectedbkcolor" && dui::ParseColor(value, &color)) {
        m_dwSelectedBkColor = color;
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

DWORD COptionUI::CurrentTextColor() const {
    // A zero colour means none was set; that case, an unselected option and a disabled one all use
    // the button's colour.
    if (m_bSelected && IsEnabled() && m_dwSelectedTextColor) return m_dwSelectedTextColor;
    return CButtonUI::CurrentTextColor();
}

void COptionUI::PaintBkColor(QPainter& painter) {
    if (!m_bSelected || !m_dwSelectedBkColor) {
        CButtonUI::PaintBkColor(painter);
        return;
    }
    // The selected colour is swapped into m_dwBackColor for one call and then restored;
    // CControlUI's painter is called, so CButtonUI's is skipped.
    DWORD saved = m_dwBackColor;
    m_dwBackColor = m_dwSelectedBkColor;
    CControlUI::PaintBkColor(painter);
    m_dwBackColor = saved;
}

void COptionUI::PaintStatusImage(QPainter& painter) {
    if (m_bSelected) {
        // While hovered the hot image is tried first; when a DrawImage call returns false, the
        // plain selected image and then the button's own images follow.
        if (IsHot() && DrawImage(painter, m_sSelectedHotImage, m_rcItem)) return;
        if (DrawImage(painter, m_sSelectedImage, m_rcItem)) return;
    }
    CButtonUI::PaintStatusImage(painter);
}
