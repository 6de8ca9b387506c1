#include "ui/item_hosts.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

TEST(ItemHosts, OnlyTheItemHostsAndTheirSubdomainsAreItemPages) {
    struct Row {
        const char16_t* url;
        bool item;
    } rows[] = {
        {u"https://item.taobao.com/item.htm?id=1", true},
        {u"http://detail.tmall.com/item.htm?id=1", true},
        {u"https://detail.tmall.hk/hk/item.htm?id=1", true},
        {u"https://chaoshi.detail.tmall.com/item.htm?id=1", true},
        {u"https://ITEM.TAOBAO.COM/item.htm?id=1", true},
        {u"HTTPS://Detail.Tmall.Com/item.htm?id=1", true},
        {u"http://item.taobao.com:8080/item.htm?id=1", true},
        {u"http://user:pw@item.taobao.com/item.htm?id=1", true},
        {u"https://item.taobao.com./item.htm?id=1", true},
        {u"https://item.taobao.com?id=1", true},
        {u"https://item.taobao.com#id=1", true},
        // Lookalikes.
        {u"https://item.taobao.com.example.net/item.htm?id=1", false},
        {u"https://item.taobao.com@example.net/item.htm?id=1", false},
        {u"https://evil-item.taobao.com.cn/item.htm?id=1", false},
        {u"https://evilitem.taobao.com/item.htm?id=1", false},
        {u"https://example.net/item.taobao.com?id=1", false},
        {u"https://example.net/?u=https://item.taobao.com/item.htm?id=1", false},
        {u"https://example.net\\@item.taobao.com/item.htm?id=1", false},
        {u"https://item.taobao.com:443@example.net/?id=1", false},
        {u"https://taobao.com/item.htm?id=1", false},
        {u"https://s.taobao.com/search?q=item.taobao.com", false},
        {u"https://detail.tmall.com.hk/item.htm?id=1", false},
        {u"https://www.taobao.com/item.htm?id=1", false},
        {u"http://127.0.0.1:8090/item.htm?id=1", false},
        // As typed, without a scheme.
        {u"item.taobao.com/item.htm?id=1", true},
        {u"item.taobao.com.example.net/item.htm?id=1", false},
        // Not a web address.
        {u"about:blank", false},
        {u"file://item.taobao.com/item.htm?id=1", false},
        {u"view-source:https://item.taobao.com/item.htm?id=1", false},
        {u"", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsItemPageUrl(row.url), row.item) << WideToMultiByte(CodePage::Utf8, row.url);
    }
}

TEST(ItemHosts, WebHostOfCutsUserPortAndFinalDot) {
    EXPECT_EQ(WebHostOf(u"http://a:b@Shop.Example.COM.:81/x"), u"shop.example.com");
    EXPECT_EQ(WebHostOf(u"https://example.net"), u"example.net");
    EXPECT_EQ(WebHostOf(u"ftp://example.net/"), u"");
}

}  // namespace
