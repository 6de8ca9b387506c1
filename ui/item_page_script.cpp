#include "ui/item_page_script.h"

#include <cstdlib>

#include "service/text_utils.h"
#include "ui/script_text.h"

namespace {

constexpr char16_t kScriptTemplate[] =
    u"var ele_div=document.getElementsByClassName('kx-area')[0] || "
    u"document.createElement('div');ele_div.className='kx-area';ele_div.innerHTML=\"{div_content}"
    u"\";var ele_target = document.querySelectorAll('ul.tb-meta,.tm-fcs-panel,.description,"
    u".detail-ind,.base-area,.item-service')[0];ele_target.after(ele_div);";

constexpr char16_t kButtonStart[] = u"<a href='{click_url}' style='background-image: url(";

constexpr char16_t kCommissionStyle[] =
    u"); width: 174px;height: 60px;  color: #000; display:  inline-block;vertical-align: "
    u"top;box-sizing:border-box;padding-left: 45px; padding-top: 7px; margin: 10px 15px 10px "
    u"0;text-decoration: none;'><span style='font-size: 16px;'>佣金{commission}元</span></a>";

constexpr char16_t kCouponStyle[] =
    u"); width: 135px;height: 60px;  color: #fff; display: inline-block;vertical-align: "
    u"top;box-sizing:border-box;padding-left: 50px; padding-top: 7px; margin: 10px 15px 10px "
    u"0;text-decoration: none;'><span style=' font-size: 30px;'>{coupon_fee}</span></a>";

// Shown instead of a success text, or of no text at all, when there is no link to go to.
constexpr char16_t kNoLink[] = u"转链失败，没有可用的推广链接";

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

// The image base lands in a style attribute inside the script's string, like the service's
// texts; a plain https://host passes unchanged.
std::u16string Button(std::u16string_view imageBase, std::u16string_view image,
                      std::u16string_view style) {
    std::u16string button(kButtonStart);
    button += JsStringEscape(HtmlAttributeEscape(imageBase));
    button += image;
    button += style;
    return button;
}

std::u16string ClickTarget(const ItemPageFacts& facts) {
    if (IsWebLink(facts.privilege.click_url)) {
        return JsStringEscape(HtmlAttributeEscape(facts.privilege.click_url));
    }
    // The message is a string of the alert's script, which is an address in an attribute: its
    // escape keeps it clear of quotes, percent-decoding and character references alike.
    std::u16string target =
        u"javascript:alert(&quot;" + JsStringEscape(NoLinkMessage(facts.conversion)) + u"&quot;);";
    return JsStringEscape(target);
}

}  // namespace

std::optional<int64_t> ItemIdOfUrl(std::u16string_view url) {
    std::u16string value = GetUrlParam(url, u"id");
    if (value.empty()) return std::nullopt;
    // strtoll reads ASCII; a unit outside it ends the number like any other non-digit.
    std::string narrow;
    for (char16_t unit : value) narrow += unit < 0x80 ? static_cast<char>(unit) : '\x7f';
    return static_cast<int64_t>(std::strtoll(narrow.c_str(), nullptr, 10));
}

std::u16string CommissionText(float finalPrice, int32_t couponFee, float maxCommissionRate) {
    const float commission =
        (finalPrice - static_cast<float>(couponFee)) * maxCommissionRate / 100.0f;
    return FormatText(u"%.2f", static_cast<double>(commission));
}

std::u16string NoLinkMessage(const ApiStatus& conversion) {
    if (conversion.code == 0 || conversion.message.empty()) return kNoLink;
    return conversion.message;
}

std::u16string BuildItemPageScript(const ItemPageFacts& facts, std::u16string_view pageUrl,
                                   std::u16string_view pid, std::u16string_view imageBase) {
    const bool carriesPid = !pid.empty() && Contains(pageUrl, pid);
    std::u16string block;
    if (facts.privilege.coupon_fee >= 1) {
        block = Button(imageBase, u"/inner/coupon.png", kCouponStyle);
    }
    block += Button(imageBase, carriesPid ? u"/inner/commission2.png" : u"/inner/commission1.png",
                    kCommissionStyle);

    std::u16string script(kScriptTemplate);
    ReplaceAll(script, u"{div_content}", block);
    ReplaceAll(script, u"{click_url}", ClickTarget(facts));
    ReplaceAll(
        script, u"{commission}",
        CommissionText(facts.finalPrice, facts.privilege.coupon_fee, facts.maxCommissionRate));
    ReplaceAll(script, u"{coupon_fee}", IntToText(facts.privilege.coupon_fee));
    return script;
}
