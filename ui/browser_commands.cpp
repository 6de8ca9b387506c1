/*
 * Builds the window's command table once and answers two lookups against it: the command a key
 * gives with an exact set of modifiers, and the command a navigation-bar button gives. Both
 * lookups walk the table in order and return the first binding that matches, so if one key were
 * listed under two commands the earlier one would always win. Entries carry an argument only for
 * SelectTab, and the lookups return the command together with that argument.
 */
#include "ui/browser_commands.h"

#include "dui/core/window_messages.h"

namespace {

std::vector<CommandBinding> BuildTable() {
    using C = BrowserCommand;
    std::vector<CommandBinding> table = {
        {C::NewTab, 0, {{'T', kCtrl}}, u"btn_new_tab"},
        {C::CloseTab, 0, {{'W', kCtrl}, {VK_F4, kCtrl}}, {}},
        {C::ReopenClosedTab, 0, {{'T', kCtrl | kShift}}, u"btn_navbar_restore"},
        {C::NextTab, 0, {{VK_TAB, kCtrl}, {VK_NEXT, kCtrl}}, {}},
        {C::PreviousTab, 0, {{VK_TAB, kCtrl | kShift}, {VK_PRIOR, kCtrl}}, {}},
        {C::LastTab, 0, {{'9', kCtrl}}, {}},
        {C::FocusAddress, 0, {{'L', kCtrl}, {'D', kAlt}, {VK_F6, kNoModifier}}, {}},
        {C::Reload, 0, {{VK_F5, kNoModifier}, {'R', kCtrl}}, u"btn_navbar_referer"},
        {C::ReloadIgnoringCache, 0, {{VK_F5, kCtrl}, {'R', kCtrl | kShift}}, {}},
        {C::Back, 0, {{VK_LEFT, kAlt}}, u"btn_navbar_goback"},
        {C::Forward, 0, {{VK_RIGHT, kAlt}}, u"btn_navbar_goforward"},
        {C::StopLoading, 0, {{VK_ESCAPE, kNoModifier}}, {}},
        {C::Find, 0, {{'F', kCtrl}}, {}},
        {C::ZoomIn, 0, {{VK_OEM_PLUS, kCtrl}, {VK_OEM_PLUS, kCtrl | kShift}}, {}},
        {C::ZoomOut, 0, {{VK_OEM_MINUS, kCtrl}}, {}},
        {C::ZoomReset, 0, {{'0', kCtrl}}, u"btn_navbar_zoom"},
        {C::FullScreen, 0, {{VK_F11, kNoModifier}}, {}},
        {C::DevTools, 0, {{VK_F12, kNoModifier}}, {}},
        {C::Home, 0, {{VK_HOME, kAlt}}, u"btn_navbar_gohome"},
        {C::ProductSearch, 0, {}, u"btn_navbar_search"},
        {C::ItemButtons, 0, {}, u"btn_navbar_coupon"},
        {C::Downloads, 0, {{'J', kCtrl}}, u"btn_navbar_download"},
        {C::OpenBlockedPopups, 0, {}, u"btn_navbar_popups"},
        {C::CopyPromotionText, 0, {}, u"btn_navbar_copytext"},
        {C::History, 0, {{'H', kCtrl}}, u"btn_navbar_history"},
        {C::ListBadges, 0, {}, u"btn_navbar_listbadges"},
    };
    // Ctrl+1 to Ctrl+8: the tab at that place.
    for (int place = 0; place < 8; ++place) {
        // Place 0 is bound to '1' and place 7 to '8'. '9' is taken by LastTab above, so Ctrl+9
        // always selects the last tab rather than the ninth.
        table.push_back({C::SelectTab, place, {{static_cast<unsigned>('1' + place), kCtrl}}, {}});
    }
    return table;
}

}  // namespace

const std::vector<CommandBinding>& CommandTable() {
    // A function-local static built on first call. The vector lives to the end of the program, so
    // the references handed out here stay valid, and its button views point at string literals.
    static const std::vector<CommandBinding> table = BuildTable();
    return table;
}

std::optional<CommandCall> CommandForKey(unsigned virtualKey, unsigned modifiers) {
    for (const CommandBinding& binding : CommandTable()) {
        for (const KeyStroke& key : binding.keys) {
            // Modifiers must match exactly. Ctrl+Shift+T gives ReopenClosedTab, never NewTab with
            // Shift held.
            if (key.virtualKey == virtualKey && key.modifiers == modifiers) {
                return CommandCall{binding.command, binding.argument};
            }
        }
    }
    return std::nullopt;
}

std::optional<CommandCall> CommandForButton(std::u16string_view name) {
    // Bindings without a button hold an empty view. Without this check, an unnamed control would
    // match the first of them, CloseTab.
    if (name.empty()) return std::nullopt;
    for (const CommandBinding& binding : CommandTable()) {
        if (binding.button == name) return CommandCall{binding.command, binding.argument};
    }
    return std::nullopt;
}
