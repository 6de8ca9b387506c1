/*
 * Builds the JavaScript that the controller runs in a list page's own world. ListBadgesScript
 * appends to the compiled-in badges script a call carrying the token and the prompt texts.
 * ShowBadgesScript and StopBadgesScript call functions on the object that script leaves while it
 * runs, and every text goes in as a double-quoted, escaped literal.
 */
#include "ui/list_badge_script.h"

#include "engine/engine_messages.h"
#include "platform/codepage.h"
#include "service/text_utils.h"
#include "ui/script_text.h"

// ui/page_scripts/list_badges.js, compiled in.
extern const unsigned char kListBadgesJs[];

namespace {

constexpr char16_t kPendingText[] = u"查询中…";
constexpr char16_t kPendingTip[] = u"正在查询这件商品的优惠券和佣金";
// The script's object in the page's own world, while it runs.
constexpr char16_t kRunning[] = u"window.__pelloraListBadges";

// Escaped first and then wrapped in double quotes, so titles and tips always sit inside one string
// literal.
std::u16string Quoted(std::u16string_view text) {
    std::u16string quoted(1, u'"');
    quoted += JsStringEscape(text);
    quoted += u'"';
    return quoted;
}

const std::u16string& BadgesScript() {
    // Converted from UTF-8 once, on first use, and reused for every later page.
    static const std::u16string script =
        MultiByteToWide(CodePage::Utf8, reinterpret_cast<const char*>(kListBadgesJs));
    return script;
}

// A call of the running script's function, when it runs.
std::u16string CallRunning(std::u16string_view function, std::u16string_view argument) {
    // The leading test makes the call do nothing when the object is absent; CallRunning(u"stop",
    // u"") gives the object's name, " && ", then the object's stop().
    return std::u16string(kRunning) + u" && " + std::u16string(kRunning) + u"." +
           std::u16string(function) + u"(" + std::u16string(argument) + u");";
}

}  // namespace

std::u16string ListBadgesScript(std::u16string_view token) {
    return BadgesScript() + u"({token: " + Quoted(token) + u", reportPrompt: " +
           Quoted(kPageReportPrompt) + u", actionPrompt: " + Quoted(kPageActionPrompt) +
           u", pendingText: " + Quoted(kPendingText) + u", pendingTip: " + Quoted(kPendingTip) +
           u"});";
}

std::u16string ShowBadgesScript(const std::vector<ListBadge>& badges) {
    std::u16string list = u"[";
    for (const ListBadge& badge : badges) {
        // The list holds only "[" until the first entry, so every later entry gets a comma before
        // it.
        if (list.size() > 1) list += u",";
        // Ids go in as strings so that ids above 2^53 keep every digit in JavaScript.
        list += u"{id: \"" + FormatText(u"%lld", static_cast<long long>(badge.itemId)) +
                u"\", look: " + Quoted(badge.failed ? u"failed" : u"done") + u", text: " +
                Quoted(badge.text) + u", tip: " + Quoted(badge.tip) + u"}";
    }
    return CallRunning(u"show", list + u"]");
}

std::u16string StopBadgesScript() { return CallRunning(u"stop", u""); }
