/*
 * Classifies addresses by host. WebHostOf reduces an address to its lower-case host,
 * IsHostOrSubdomain matches that host against a fixed domain on a dot boundary, and the item test
 * runs before the list test so that item hosts never count as list pages.
 */
#include "ui/item_hosts.h"

#include <array>

#include "service/text_utils.h"

namespace {

// Each of these is a sub-domain of one of the list domains below, which is why IsListPageUrl rules
// item pages out first.
constexpr std::array<std::u16string_view, 3> kItemHosts = {u"item.taobao.com", u"detail.tmall.com",
                                                           u"detail.tmall.hk"};
constexpr std::array<std::u16string_view, 3> kListDomains = {u"taobao.com", u"tmall.com",
                                                             u"tmall.hk"};

bool StartsWithScheme(std::u16string_view url, std::u16string_view scheme) {
    return ToLower(url.substr(0, scheme.size())) == scheme;
}

// Equal lengths need an exact match. Otherwise the host must end in the domain and have a dot just
// before it: "s.taobao.com" matches "taobao.com", while "nottaobao.com" fails at the 't'. An empty
// host never matches.
bool IsHostOrSubdomain(std::u16string_view host, std::u16string_view domain) {
    if (host.size() == domain.size()) return host == domain;
    return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
           host[host.size() - domain.size() - 1] == u'.';
}

}  // namespace

std::u16string WebHostOf(std::u16string_view url) {
    // A text without a scheme, as typed, starts with its host.
    std::size_t start = 0;
    if (StartsWithScheme(url, u"http://")) {
        start = 7;
    } else if (StartsWithScheme(url, u"https://")) {
        start = 8;
    } else if (url.find(u"://") != std::u16string_view::npos) {
        return {};
    }
    // Browsers read a backslash in a web address as a slash.
    std::u16string_view authority = url.substr(start);
    authority = authority.substr(0, authority.find_first_of(u"/\\?#"));
    const std::size_t at = authority.rfind(u'@');
    if (at != std::u16string_view::npos) authority.remove_prefix(at + 1);
    const std::size_t colon = authority.rfind(u':');
    if (colon != std::u16string_view::npos) authority = authority.substr(0, colon);
    if (!authority.empty() && authority.back() == u'.') authority.remove_suffix(1);
    return ToLower(authority);
}

bool IsItemPageUrl(std::u16string_view url) {
    const std::u16string host = WebHostOf(url);
    for (std::u16string_view itemHost : kItemHosts) {
        if (IsHostOrSubdomain(host, itemHost)) return true;
    }
    return false;
}

// Because the empty host of another scheme matches no domain, such an address is neither an item
// page nor a list page.
bool IsListPageUrl(std::u16string_view url) {
    if (IsItemPageUrl(url)) return false;
    const std::u16string host = WebHostOf(url);
    for (std::u16string_view domain : kListDomains) {
        if (IsHostOrSubdomain(host, domain)) return true;
    }
    return false;
}
