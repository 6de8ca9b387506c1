#pragma once
// The item-page button images the service's image host serves under /inner/, embedded at
// build time from tools/inner/ (drawn by tools/generator/inner_images.cpp).
#include <string_view>

// The PNG bytes of "coupon.png", "commission1.png" or "commission2.png"; empty for any
// other name.
std::string_view InnerImage(std::string_view name);
