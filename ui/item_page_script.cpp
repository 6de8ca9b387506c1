/*
 * Builds the item page's button HTML and the script that places it. The numeric helpers
 * KnownPrice, Commission and CommissionOf decide the texts, ClickTarget picks the link or an
 * alert, and Button fills the shared start template. BuildItemPageScript wraps the whole block in
 * a call to the compiled placement script.
 */
#include "ui/item_page_script.h"

#include <cmath>
#include <cstdlib>

#include "platform/codepage.h"
#include "service/failure_cause.h"
#include "service/text_utils.h"
#include "ui/script_text.h"

// ui/page_scripts/item_buttons.js, compiled in.
extern const unsigned char kItemButtonsJs[];

namespace {

// The template ends inside "url(", and both style templates below begin by closing it.
constexpr char16_t kButtonStart[] = u"<a href='{click_url}' style='background-image: url(";

constexpr char16_t kCommissionStyle[] =
    u"); width: 174px;height: 60px;  color: #000; display:  inline-block;vertical-align: "
    u"top;box-sizing:border-box;padding-left: 45px; padding-top: 7px; margin: 10px 15px 10px "
    u"0;text-decoration: none;'><span style='font-size: 16px;'>佣金{commission}元</span></a>";

// {coupon_fee} receives an integer from IntToText, so it is not escaped.
constexpr char16_t kCouponStyle[] =
    u"); width: 135px;height: 60px;  color: #fff; display: inline-block;vertical-align: "
    u"top;box-sizing:border-box;padding-left: 50px; padding-top: 7px; margin: 10px 15px 10px "
    u"0;text-decoration: none;'><span style=' font-size: 30px;'>{coupon_fee}</span></a>";

// Shown instead of a success text, or of no text at all, when there is no link to go to.
constexpr char16_t kNoLink[] = u"转链失败，没有可用的推广链接";
constexpr char16_t kUnknownCommission[] = u"佣金未知";

// Example: price 100, coupon 10 and rate 20 give (100 - 10) x 20 / 100 = 18 yuan.
float CommissionOf(float finalPrice, int32_t couponFee, float maxCommissionRate) {
    return (finalPrice - static_cast<float>(couponFee)) * maxCommissionRate / 100.0f;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

std::u16string ClickTarget(const ItemPageFacts& facts) {
    if (IsWebLink(facts.privilege.click_url)) return HtmlAttributeEscape(facts.privilege.click_url);
    // The message is a string of the alert's script, which is an address in an attribute: its
    // escape keeps it clear of quotes, percent-decoding and character references alike.
    return u"javascript:alert(&quot;" + JsStringEscape(NoLinkMessage(facts.conversion)) +
           u"&quot;);";
}

// The link goes in first and the texts after it, each into its own template: no outside text
// is ever searched for a placeholder.
std::u16string Button(const std::u16string& clickTarget, std::u16string_view imageBase,
                      std::u16string_view image, std::u16string style) {
    std::u16string button(kButtonStart);
    ReplaceAll(button, u"{click_url}", clickTarget);
    // The image base is escaped for the attribute, while the image paths passed in are fixed
    // texts.
    button += HtmlAttributeEscape(imageBase);
    button += image;
    return button + style;
}

// Decoded from UTF-8 on the first call only, then reused for every script.
const std::u16string& PlacementScript() {
    static const std::u16string script =
        MultiByteToWide(CodePage::Utf8, reinterpret_cast<const char*>(kItemButtonsJs));
    return script;
}

}  // namespace

std::optional<int64_t> ItemIdOfUrl(std::u16string_view url) {
    std::u16string value = GetUrlParam(url, u"id");
    if (value.empty()) return std::nullopt;
    // strtoll reads ASCII; a unit outside it ends the number like any other non-digit.
    std::string narrow;
    // 0x7f is no digit, so a non-ASCII unit ends the number. For example, "123abc" gives 123 and
    // "abc" gives 0.
    for (char16_t unit : value) narrow += unit < 0x80 ? static_cast<char>(unit) : '\x7f';
    return static_cast<int64_t>(std::strtoll(narrow.c_str(), nullptr, 10));
}

std::u16string CommissionText(float finalPrice, int32_t couponFee, float maxCommissionRate) {
    return FormatText(u"%.2f",
                      static_cast<double>(CommissionOf(finalPrice, couponFee, maxCommissionRate)));
}

std::optional<float> KnownPrice(const ItemPageFacts& facts) {
    // This rejects NaN, infinity, zero and negative prices.
    if (!facts.finalPrice || !std::isfinite(*facts.finalPrice) || *facts.finalPrice <= 0)
        return std::nullopt;
    return facts.finalPrice;
}

std::optional<float> Commission(const ItemPageFacts& facts) {
    const std::optional<float> price = KnownPrice(facts);
    // A coupon equal to the price still gives a commission of 0; only a larger coupon gives
    // nothing.
    if (facts.conversion.code != 0 || !price ||
        *price < static_cast<float>(facts.privilege.coupon_fee)) {
        return std::nullopt;
    }
    return CommissionOf(*price, facts.privilege.coupon_fee, facts.maxCommissionRate);
}

std::u16string CommissionButtonText(const ItemPageFacts& facts) {
    if (facts.conversion.code != 0) return ShortCauseText(facts.conversion);
    const std::optional<float> commission = Commission(facts);
    if (!commission) return kUnknownCommission;
    return u"佣金" + FormatText(u"%.2f", static_cast<double>(*commission)) + u"元";
}

std::u16string NoLinkMessage(const ApiStatus& conversion) {
    if (conversion.code == 0) return kNoLink;
    std::u16string text = FullCauseText(conversion);
    // An empty cause text falls back to the generic message.
    return text.empty() ? kNoLink : text;
}

std::u16string BuildButtonBlock(const ItemPageFacts& facts, std::u16string_view pageUrl,
                                std::u16string_view pid, std::u16string_view imageBase) {
    const std::u16string target = ClickTarget(facts);
    std::u16string block;
    // The coupon button comes first in the block, and only for a coupon of 1 yuan or more.
    if (facts.privilege.coupon_fee >= 1) {
        std::u16string style(kCouponStyle);
        ReplaceAll(style, u"{coupon_fee}", IntToText(facts.privilege.coupon_fee));
        block = Button(target, imageBase, u"/inner/coupon.png", style);
    }
    std::u16string style(kCommissionStyle);
    // The whole label "佣金{commission}元" is replaced, so a failure text or "佣金未知" stands alone
    // without the words around the number.
    ReplaceAll(style, u"佣金{commission}元", HtmlAttributeEscape(CommissionButtonText(facts)));
    // An empty pid would be found in any address, hence the check that it is not empty.
    const bool carriesPid = !pid.empty() && Contains(pageUrl, pid);
    block += Button(target, imageBase,
                    carriesPid ? u"/inner/commission2.png" : u"/inner/commission1.png", style);
    return block;
}

std::u16string BuildItemPageScript(const ItemPageFacts& facts, std::u16string_view pageUrl,
                                   std::u16string_view pid, const ItemPagePlacement& placement) {
    // The block is escaped into a double-quoted JavaScript string and passed with the wait time as
    // one object literal.
    return PlacementScript() + u"({block: \"" +
           JsStringEscape(BuildButtonBlock(facts, pageUrl, pid, placement.imageBase)) +
           u"\", waitMs: " + IntToText(placement.anchorWaitMs) + u"});";
}
