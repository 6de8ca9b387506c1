#pragma once
// Which pages are Taobao and Tmall item pages.
#include <string>

// True when the host of the URL contains item.taobao.com, detail.tmall.com or detail.tmall.hk.
bool IsItemPageUrl(const std::u16string& url);
