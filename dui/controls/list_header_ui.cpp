/*
 * Class names and defaults for a list's header row and its column titles; each answers its own
 * interface name and passes other names to its base.
 */
#include "dui/controls/list_header_ui.h"

std::u16string CListHeaderUI::GetClass() const { return u"ListHeader"; }

void* CListHeaderUI::GetInterface(const std::u16string& name) {
    if (name == u"ListHeader") return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE) {
    // Without a fixed height the header is 26 pixels tall.
    return SIZE{m_cxyFixed.cx, m_cxyFixed.cy != 0 ? m_cxyFixed.cy : 26};
}

// Titles are centred by default, and cells copy this horizontal alignment.
CListHeaderItemUI::CListHeaderItemUI() { m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

std::u16string CListHeaderItemUI::GetClass() const { return u"ListHeaderItem"; }

void* CListHeaderItemUI::GetInterface(const std::u16string& name) {
    if (name == u"ListHeaderItem") return this;
    return CLabelUI::GetInterface(name);
}
