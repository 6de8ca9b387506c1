#pragma once
// Which pages are Taobao and Tmall item pages, and which their list pages.
#include <string>
#include <string_view>

// The host of an http or https address (or of one typed without its scheme), in lower case,
// without user name, port or a final dot; empty for an address of any other scheme.
std::u16string WebHostOf(std::u16string_view url);

// True for an http or https address (or one without a scheme) whose host is item.taobao.com,
// detail.tmall.com, detail.tmall.hk or a sub-domain of one of them.
bool IsItemPageUrl(std::u16string_view url);

// True for an http or https address (or one without a scheme) on taobao.com, tmall.com or
// tmall.hk (any sub-domain: the search at s.taobao.com, shops at shop<n>.taobao.com and
// <name>.tmall.com) that is no item page: the pages whose item cards get badges.
bool IsListPageUrl(std::u16string_view url);
