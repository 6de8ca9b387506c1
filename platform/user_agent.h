#pragma once
// What both programs call themselves in every HTTP request: the desktop Chrome the maker's
// servers were written against.
inline constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/50.0.2661.102 Safari/537.36";
