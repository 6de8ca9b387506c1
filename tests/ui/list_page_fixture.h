#pragma once
// A real browser frame against the stand-in service, with a history (the list pages' cache) and
// a config.cfg of its own in a temporary folder, and ways to look at the badges of its list
// pages: the stand-in's search and shop pages under their host names (the test run's hosts file
// maps them to 127.0.0.1).
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/ui/item_page_fixture.h"

// One item card of a page and the badges in it, as the page shows them.
struct CardView {
    QString id;  // the item id its link names; empty for an ad
    int badges = 0;
    QString item;  // the first badge's item, look ("pending", "done", "failed") and text
    QString look;
    QString text;
    int height = 0;  // the card's own height in the page
};

class ListPageWindowTest : public ItemPageWindowTest {
protected:
    // A frame with an empty first tab.
    void SetUp() override;
    BrowserSettings ListSettings() const;

    // A search page of the layout ("2023" or "2025") with a hash new in every run, rendered
    // at once after its load event.
    std::u16string SearchUrl(const std::string& layout, const std::string& query = "连衣裙") const;
    // A shop page: "classic" (shop530000.taobao.com) or "2025" (sample.tmall.com).
    std::u16string ShopUrl(const std::string& layout) const;

    static std::vector<CardView> Cards(TabInfo& tab);
    // Waits until the page shows `count` cards, every card with an item id has exactly one
    // badge for that item with its answer in it, and no other card has any.
    static bool WaitSettled(TabInfo& tab, size_t count);
    // The items of the conversions the stand-in received since its last reset (each conversion
    // once, though it may have been asked of both API bases).
    static std::vector<int64_t> Conversions();
    // How often an item appears in the list.
    static size_t Count(const std::vector<int64_t>& items, int64_t item);

    TempDir dir_;
    std::string hash_;
};
