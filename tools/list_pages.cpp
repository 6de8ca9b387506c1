/*
 * Serves the search and shop list pages, plus the JSON card lists that their script fetches.
 * SearchPage and ShopPage check the layout. ScriptPage then embeds the render data and the
 * scripts, and the script later calls /list/results, which Results fills through SearchCards or
 * ShopCards and WriteCard. The classic shop page is built on the server instead. Cards take items
 * from ListItems in a fixed order, so the ids on a page depend only on its number.
 */
#include "tools/list_pages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/page_parts.h"
#include "tools/sample_catalogue.h"

// tools/pages/list_pages.js, compiled in.
extern const unsigned char kListPagesJs[];

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Used when render_ms is absent.
constexpr int kDefaultRenderMs = 300;
// With these sizes, page 1 holds 48 cards and pages 2 to 5 hold 12 each, which is 96 cards in all.
constexpr int kFirstSearchPage = 48;
constexpr int kLaterSearchPage = 12;
constexpr int kSearchPages = 5;
// Places of the ads on the first page, and on each later one.
const std::set<int> kFirstPageAds = {1, 9, 22, 35};
constexpr int kLaterPageAd = 5;
// A card of the first page for an item the service does not know.
constexpr int kUnknownItemPlace = 40;
constexpr int64_t kUnknownItem = 539999999999;
// The shops sell the list's items from here on: 24 on the first page, 8 on the second.
constexpr std::size_t kFirstShopItem = 100;
// Shop page 1 takes items 100 to 123 and page 2 takes items 124 to 131, so ListItems must hold at
// least 132 items. Search results use at most 87 items (indexes 0 to 86), so the two ranges never
// overlap.
constexpr int kShopPageSizes[] = {24, 8};

// One result card; ads and the unknown item have no SampleItem behind them.
struct Card {
    const SampleItem* item = nullptr;  // null for an ad or the unknown item
    int64_t id = 0;                    // 0 for an ad
    int place = 0;                     // from 0 over all pages, for the looks
};

void WriteCard(JsonWriter& writer, const Card& card) {
    writer.StartObject();
    // Every look of a card is derived from n = place + 1. For example, place 0 gives ad name "a1",
    // sales 197, shop "样例店铺2" and hue 1.
    const int n = card.place + 1;
    if (card.id == 0) {
        writer.Key("ad");
        writer.String(("a" + std::to_string(n)).c_str());
    } else {
        writer.Key("id");
        writer.String(std::to_string(card.id).c_str());
    }
    writer.Key("title");
    // A card with an item uses that item's title. An id without an item (the unknown item) gets
    // one fixed title, and an ad gets another.
    writer.String(card.item ? card.item->title.c_str() : card.id ? "已下架的样例商品" : "推广商品");
    writer.Key("price");
    writer.String(card.item ? card.item->price.c_str() : "99.00");
    writer.Key("tmall");
    writer.Bool(card.item && card.item->userType == 1);
    writer.Key("sales");
    // For example, n = 52 gives 100 + 5044 % 5000 = 144.
    writer.String(std::to_string(100 + (n * 97) % 5000).c_str());
    writer.Key("shop");
    writer.String(("样例店铺" + std::to_string(1 + n % 7)).c_str());
    writer.Key("hue");
    writer.Int(n);
    writer.EndObject();
}

// The cards of one page of search results, after the pages before it.
std::vector<Card> SearchCards(int page) {
    std::vector<Card> cards;
    // A page outside 1 to 5 gives an empty array, not an error.
    if (page < 1 || page > kSearchPages) return cards;
    const std::vector<SampleItem>& items = ListItems();
    std::size_t next = 0;
    int place = 0;
    // Walks every earlier page too, so that next and place are advanced correctly. Page 2
    // therefore starts at place 48 with item index 43, because page 1 used 48 places minus 4 ads
    // and 1 unknown item.
    for (int p = 1; p <= page; ++p) {
        const int size = p == 1 ? kFirstSearchPage : kLaterSearchPage;
        for (int i = 0; i < size; ++i, ++place) {
            Card card;
            card.place = place;
            // Ads sit at indexes 1, 9, 22 and 35 on page 1, and at index 5 on each later page.
            // Index 40 is not in the ad set, so it becomes the unknown item.
            const bool ad = p == 1 ? kFirstPageAds.count(i) > 0 : i == kLaterPageAd;
            if (p == 1 && i == kUnknownItemPlace) {
                card.id = kUnknownItem;
            } else if (!ad) {
                card.item = &items[next++];
                card.id = card.item->id;
            }
            // Cards of earlier pages are counted but not returned.
            if (p == page) cards.push_back(card);
        }
    }
    return cards;
}

std::vector<Card> ShopCards(int page) {
    std::vector<Card> cards;
    if (page < 1 || page > static_cast<int>(std::size(kShopPageSizes))) return cards;
    std::size_t first = kFirstShopItem;
    // Adds up the sizes of the earlier pages. For example, page 2 starts at item 100 + 24 = 124.
    for (int p = 1; p < page; ++p) first += kShopPageSizes[p - 1];
    for (int i = 0; i < kShopPageSizes[page - 1]; ++i) {
        const SampleItem& item = ListItems()[first + i];
        // The place is the item's index, so the looks continue across shop pages.
        cards.push_back({&item, item.id, static_cast<int>(first + i)});
    }
    return cards;
}

// Checks no range; out-of-range pages are handled by SearchCards and ShopCards returning nothing.
// Empty text fails to parse.
std::optional<int> PageNumber(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void Results(const httplib::Request& req, httplib::Response& res) {
    const std::string kind = req.get_param_value("kind");
    const std::optional<int> page = PageNumber(req.get_param_value("page"));
    // A bad kind or page gives 400 with an empty body.
    if ((kind != "search" && kind != "shop") || !page) {
        res.status = 400;
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartArray();
    for (const Card& card : kind == "search" ? SearchCards(*page) : ShopCards(*page))
        WriteCard(writer, card);
    writer.EndArray();
    res.set_content(buffer.GetString(), "application/json; charset=utf-8");
}

// Builds the object that the page script reads as window.standInList; the seed is stripped to
// letters and digits first.
std::string RenderData(const std::string& kind, const std::string& layout, const std::string& seed,
                       int renderMs, const std::string& query) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("kind");
    writer.String(kind.c_str());
    writer.Key("layout");
    writer.String(layout.c_str());
    writer.Key("seed");
    writer.String(CleanSeed(seed).c_str());
    writer.Key("renderMs");
    writer.Int(renderMs);
    writer.Key("q");
    writer.String(query.c_str());
    writer.EndObject();
    // A "</script>" in the words searched for must not end the element.
    std::string json = buffer.GetString();
    for (std::size_t at = 0; (at = json.find('<', at)) != std::string::npos;)
        json.replace(at, 1, "\\u003c");
    return json;
}

void ScriptPage(const httplib::Request& req, httplib::Response& res, const std::string& kind,
                const std::string& layout, const std::string& title) {
    // An absent render_ms gives 300. A value that is not a whole number from 0 to 60000 gives 400.
    const std::optional<int> renderMs = DelayParam(req, "render_ms", kDefaultRenderMs);
    if (!renderMs) {
        res.status = 400;
        return;
    }
    const std::string data =
        RenderData(kind, layout, req.get_param_value("hash"), *renderMs, req.get_param_value("q"));
    // The page arrives empty apart from the root div, and the script renders everything into it.
    res.set_content(HtmlPage(title, "<div id=\"root\"></div>\n" +
                                        RenderScript("standInList", data,
                                                     reinterpret_cast<const char*>(kListPagesJs))),
                    kHtmlType);
}

void SearchPage(const httplib::Request& req, httplib::Response& res) {
    std::string layout = req.get_param_value("layout");
    // A missing layout means the 2023 shape.
    if (layout.empty()) layout = "2023";
    if (layout != "2023" && layout != "2025") {
        res.status = 400;
        return;
    }
    ScriptPage(req, res, "search", layout, "样例搜索结果 - 淘宝搜索");
}

std::string HostWithPort(const httplib::Request& req, const char* host) {
    const std::string own = req.get_header_value("Host");
    const std::size_t colon = own.rfind(':');
    return host + (colon == std::string::npos ? std::string() : own.substr(colon));
}

// The older shop shape: every item a dl with its id, its link and its price in the page.
std::string ClassicShopPage(const httplib::Request& req) {
    std::string items;
    // Only the 24 cards of shop page 1 are used, because this page has no script to load more.
    for (const Card& card : ShopCards(1)) {
        const SampleItem& item = *card.item;
        const std::string link =
            "http://" +
            HostWithPort(req, item.userType == 1 ? "detail.tmall.com" : "item.taobao.com") +
            "/item.htm?id=" + std::to_string(item.id);
        items +=
            "<dl class=\"item\" data-id=\"" + std::to_string(item.id) +
            "\" style=\"float:left;width:220px;margin:7px;padding:10px;border:1px solid "
            "#eee;\">\n<dt class=\"photo\"><a href=\"" +
            link + "\" target=\"_blank\"><div style=\"height:150px;background:hsl(" +
            std::to_string((card.place * 47) % 360) +
            ",55%,62%);\"></div></a></dt>\n<dd class=\"detail\"><a class=\"item-name\" href=\"" +
            link + "\" target=\"_blank\">" + item.title +
            "</a>\n<div class=\"attribute\"><div class=\"cprice-area\"><span "
            "class=\"symbol\">¥</span><span class=\"c-price\">" +
            item.price +
            " </span></div><div class=\"sale-area\">总销量：<span class=\"sale-num\">" +
            std::to_string(100 + card.place) + "</span></div></div></dd>\n</dl>\n";
    }
    return HtmlPage("样例小店 - 淘宝网",
                    "<div class=\"shop-hesper\"><h2>样例小店</h2>\n<div class=\"J_TItems\">\n"
                    "<div class=\"item4line1\">\n" +
                        items + "</div>\n</div></div>\n");
}

void ShopPage(const httplib::Request& req, httplib::Response& res) {
    const std::string layout = req.get_param_value("layout");
    // A missing layout or "classic" gets the page built on the server; "2025" gets the script
    // page; anything else gets 400.
    if (layout.empty() || layout == "classic") {
        res.set_content(ClassicShopPage(req), kHtmlType);
        return;
    }
    if (layout != "2025") {
        res.status = 400;
        return;
    }
    ScriptPage(req, res, "shop", layout, "样例旗舰店-天猫");
}

}  // namespace

void RegisterListPageRoutes(RouteTable& routes) {
    routes.Get("/search", SearchPage);
    routes.Get("/shop.htm", ShopPage);
    routes.Get("/list/results", Results);
}
