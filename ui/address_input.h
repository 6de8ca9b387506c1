#pragma once
// What the navigation bar's text boxes turn typed text into.
#include <string>

inline constexpr char16_t kWebSearchPrefix[] = u"https://www.baidu.com/s?wd=";
inline constexpr char16_t kProductSearchPrefix[] = u"https://s.taobao.com/search?q=";

// The address box: text with a ":" or with a host-like run (letters, digits or "-", a dot,
// letters) is loaded as typed; anything else becomes a web search for it.
std::u16string AddressBoxTarget(const std::u16string& typed);
// The search box: always a product search, also for empty text.
std::u16string ProductSearchUrl(const std::u16string& typed);
