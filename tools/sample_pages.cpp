/*
 * Serves the home list, the item page and the coupon page from the sample catalogue. ItemPage
 * builds an item in one of two ways. The classic layout is finished HTML whose price block depends
 * on the item's userType. The other layouts send an empty root element plus a script, which gets
 * the item's data from RenderData as a JSON object, along with the compiled-in kModernItemJs. The
 * query parameters id, layout, hash, render_ms and remount_ms steer that choice, and bad values
 * end in 404 or 400.
 */
#include "tools/sample_pages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <optional>
#include <string>

#include "tools/page_parts.h"
#include "tools/sample_catalogue.h"

// tools/pages/modern_item.js, compiled in.
extern const unsigned char kModernItemJs[];

namespace {

// Used when render_ms is absent; the 0 to 60000 range check is DelayParam's.
constexpr int kDefaultRenderMs = 300;

void HomePage(const httplib::Request&, httplib::Response& res) {
    std::string list;
    // Only the hand-written items are listed here, not the generated ones.
    for (const SampleItem& item : SampleItems()) {
        list += "<li><a href=\"/item.htm?id=" + std::to_string(item.id) + "\">" + item.title +
                "</a> ¥" + item.price + "</li>\n";
    }
    res.set_content(HtmlPage("样例商品", "<h1>样例商品</h1>\n<ul>\n" + list + "</ul>\n"),
                    kHtmlType);
}

// The price block is what the browser puts its buttons after: a "ul.tb-meta" list on a Taobao
// page, a "tm-fcs-panel" block on a Tmall page.
std::string PriceBlock(const SampleItem& item) {
    // userType 1 marks a Tmall item; any other value gets the Taobao block.
    if (item.userType == 1) {
        return "<div class=\"tm-fcs-panel\">\n<dl class=\"tm-price-panel\"><dt>价格</dt>"
               "<dd><em>¥</em><span class=\"tm-price\">" +
               item.price + "</span></dd></dl>\n<dl><dt>运费</dt><dd>包邮</dd></dl>\n</div>\n";
    }
    return "<ul class=\"tb-meta\">\n<li class=\"tb-detail-price\"><span>价格</span> <em>¥</em>"
           "<strong class=\"tb-rmb-num\">" +
           item.price + "</strong></li>\n<li><span>运费</span> 包邮</li>\n</ul>\n";
}

std::string TitleOf(const SampleItem& item) {
    // The page title carries the platform suffix for the same userType split as PriceBlock.
    return item.title + (item.userType == 1 ? "-天猫" : "-淘宝网");
}

std::string ClassicPage(const SampleItem& item) {
    std::string content = "<div class=\"tb-item-info\">\n<h3 class=\"tb-main-title\">" +
                          item.title + "</h3>\n" + PriceBlock(item) +
                          "<div class=\"tb-action\"><a href=\"#\">立刻购买</a></div>\n</div>\n";
    return HtmlPage(TitleOf(item), content);
}

// What the page's script renders, as a JSON object.
std::string RenderData(const SampleItem& item, const std::string& layout, const std::string& seed,
                       int renderMs, int remountMs) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("layout");
    writer.String(layout.c_str());
    writer.Key("seed");
    // The seed is cleaned here because it ends up inside the page's script element.
    writer.String(CleanSeed(seed).c_str());
    writer.Key("title");
    writer.String(item.title.c_str());
    writer.Key("price");
    writer.String(item.price.c_str());
    writer.Key("originPrice");
    writer.String(item.originPrice.c_str());
    writer.Key("skus");
    writer.StartArray();
    // Every item gets the same three colour choices; the catalogue holds no options.
    for (const char* colour : {"白色", "黑色", "灰色"}) writer.String(colour);
    writer.EndArray();
    writer.Key("renderMs");
    // Both delays are already range-checked by ItemPage before they reach here.
    writer.Int(renderMs);
    writer.Key("remountMs");
    writer.Int(remountMs);
    writer.EndObject();
    return buffer.GetString();
}

std::string ModernPage(const SampleItem& item, const std::string& renderData) {
    // The root div is empty; the script fills it after the page loads.
    return HtmlPage(TitleOf(item), "<div id=\"root\"></div>\n" +
                                       RenderScript("standInItem", renderData,
                                                    reinterpret_cast<const char*>(kModernItemJs)));
}

void ItemPage(const httplib::Request& req, httplib::Response& res) {
    // A missing id reads as empty text, which ParseItemId rejects, so it lands in the same 404 as
    // an unknown id.
    std::optional<int64_t> id = ParseItemId(req.get_param_value("id"));
    const SampleItem* item = id ? FindSampleItem(*id) : nullptr;
    if (!item) {
        res.status = 404;
        res.set_content(
            HtmlPage("宝贝不存在", "<p>很抱歉，您查看的宝贝不存在，可能已下架或者被转移。</p>\n"),
            kHtmlType);
        return;
    }
    const std::string layout = req.get_param_value("layout");
    // A missing layout means classic, so the plain /item.htm?id= link from the home page gets
    // finished HTML.
    if (layout.empty() || layout == "classic")
        return res.set_content(ClassicPage(*item), kHtmlType);

    // Both delays are parsed before the layout is checked, so an unknown layout and a malformed or
    // out-of-range delay get the same 400.
    std::optional<int> renderMs = DelayParam(req, "render_ms", kDefaultRenderMs);
    std::optional<int> remountMs = DelayParam(req, "remount_ms", 0);
    if ((layout != "2023" && layout != "2025" && layout != "none") || !renderMs || !remountMs) {
        res.status = 400;
        res.set_content("unknown layout or delay\n", "text/plain");
        return;
    }
    // A missing hash reaches CleanSeed as empty text.
    res.set_content(ModernPage(*item, RenderData(*item, layout, req.get_param_value("hash"),
                                                 *renderMs, *remountMs)),
                    kHtmlType);
}

void CouponPage(const httplib::Request& req, httplib::Response& res) {
    // A missing or unparsable item parameter shows item 0 rather than failing, so every converted
    // link lands on a page.
    std::string content = "<p>商品 " +
                          std::to_string(ParseItemId(req.get_param_value("item")).value_or(0)) +
                          " 的优惠券已领取。</p>\n";
    res.set_content(HtmlPage("领券成功", content), kHtmlType);
}

}  // namespace

// Registered through RouteTable, so each page is guarded by the test controls and recorded in the
// request log.
void RegisterSamplePageRoutes(RouteTable& routes) {
    routes.Get("/", HomePage);
    routes.Get("/item.htm", ItemPage);
    routes.Get("/coupon", CouponPage);
}
