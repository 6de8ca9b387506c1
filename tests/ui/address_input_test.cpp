/*
 * Checks AddressBoxTarget and ProductSearchUrl. AddressBoxTarget keeps typed text as it is when it
 * looks like an address, and otherwise turns it into a search URL holding the text in
 * percent-encoded UTF-8. ProductSearchUrl encodes its text the same way into a product search URL.
 * The table covers host-like runs, dots without a proper neighbour on either side, and empty and
 * blank input.
 */
#include "ui/address_input.h"

#include <gtest/gtest.h>

#include "service/text_utils.h"

namespace {

struct AddressCase {
    std::u16string typed;
    std::u16string expected;
};

TEST(AddressInputTest, AddressOrWebSearch) {
    const std::u16string search = u"https://www.baidu.com/s?wd=";
    // A dot with nothing or a digit beside it makes no host, so "1.5", ".com", "abc." and "abc.1"
    // all become searches with the dot encoded as %2e.
    const AddressCase cases[] = {
        {u"hello world", search + u"hello%20world"},
        {u"连衣裙", search + u"%e8%bf%9e%e8%a1%a3%e8%a3%99"},
        {u"www.example.com", u"www.example.com"},
        {u"example.com/path?q=1", u"example.com/path?q=1"},
        {u"1.5", search + u"1%2e5"},
        {u"abc", search + u"abc"},
        {u"localhost:8080", u"localhost:8080"},
        {u"127.0.0.1:8090/x", u"127.0.0.1:8090/x"},
        {u"about:blank", u"about:blank"},
        {u"https://item.taobao.com/item.htm?id=1", u"https://item.taobao.com/item.htm?id=1"},
        {u"look at foo.bar now", u"look at foo.bar now"},  // a host-like run anywhere
        {u"a-b.c", u"a-b.c"},
        {u".com", search + u"%2ecom"},    // nothing before the dot
        {u"abc.", search + u"abc%2e"},    // nothing after it
        {u"abc.1", search + u"abc%2e1"},  // a digit after it
        {u"", search},
        {u"  ", search + u"%20%20"},
    };
    for (const AddressCase& c : cases) {
        // The typed text is streamed through WideToAnsi so that a failure names the case.
        EXPECT_EQ(AddressBoxTarget(c.typed), c.expected) << WideToAnsi(c.typed);
    }
}

TEST(AddressInputTest, LongPastedTextIsNoProblem) {
    // With 1 << 20 letters the result must be the prefix plus the text unchanged, and appending
    // ".b" turns the same text into an address kept whole.
    const std::u16string typed(1 << 20, u'a');
    EXPECT_EQ(AddressBoxTarget(typed).size(),
              std::u16string(u"https://www.baidu.com/s?wd=").size() + typed.size());
    EXPECT_EQ(AddressBoxTarget(typed + u".b"), typed + u".b");
}

TEST(AddressInputTest, ProductSearch) {
    EXPECT_EQ(ProductSearchUrl(u""), u"https://s.taobao.com/search?q=");
    // The letter T passes through unchanged, while the two Chinese characters and the space are
    // encoded: 恤 becomes %e6%81%a4 and the space %20.
    EXPECT_EQ(ProductSearchUrl(u"T恤 男"), u"https://s.taobao.com/search?q=T%e6%81%a4%20%e7%94%b7");
}

}  // namespace
