#include "ui/item_hosts.h"

#include "service/text_utils.h"

bool IsItemPageUrl(const std::u16string& url) {
    const std::u16string host = GetHost(url);
    for (const char16_t* itemHost : {u"item.taobao.com", u"detail.tmall.com", u"detail.tmall.hk"}) {
        if (host.find(itemHost) != std::u16string::npos) return true;
    }
    return false;
}
