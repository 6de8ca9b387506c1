/*
 * Independent text helpers that share no state beyond function-local static tables and regexes.
 * Every helper takes UTF-16 text except Base64Decode, which turns ASCII text into bytes. GetHost
 * converts to wide text through ToRegexText. It measures the host run first, so std::regex never
 * recurses over an overly long input.
 */
#include "service/text_utils.h"

#include <openssl/evp.h>

#include <regex>

#include "platform/clock.h"
#include "platform/regex_text.h"

namespace {

bool IsAsciiAlnum(char16_t u) {
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

void AppendPercent(std::u16string& out, unsigned byte) {
    // Lower-case hex digits: '/' (0x2F) becomes "%2f".
    static const char16_t kHex[] = u"0123456789abcdef";
    out += u'%';
    out += kHex[(byte >> 4) & 0xF];
    out += kHex[byte & 0xF];
}

// No host name is longer than 253 characters.
constexpr std::size_t kMaxHostRunLength = 1000;

// Units the host patterns can consume after the scheme: the label characters and the dots
// (anything beyond ASCII counted too, in case the regex locale takes it for a letter).
std::size_t HostRunLength(std::u16string_view url) {
    // Only a lower-case scheme is skipped; otherwise counting starts at the first character.
    for (std::u16string_view scheme : {u"https://", u"http://"}) {
        if (url.substr(0, scheme.size()) == scheme) {
            url.remove_prefix(scheme.size());
            break;
        }
    }
    std::size_t length = 0;
    while (length < url.size()) {
        char16_t u = url[length];
        // Any unit at or above 0x80 keeps the run going. The first other ASCII character, such as
        // '/' or ':', ends it.
        if (!IsAsciiAlnum(u) && u != u'_' && u != u'-' && u != u'.' && u < 0x80) break;
        ++length;
    }
    return length;
}

}  // namespace

std::u16string IntToText(int32_t n) { return FormatWide(255, u"%d", n); }

std::u16string DateText() {
    LocalTime t = GetLocalTime();
    // The year is unpadded; month and day are two digits each.
    return FormatWide(255, u"%d-%02d-%02d", t.year, t.month, t.day);
}

std::u16string TimeText() {
    LocalTime t = GetLocalTime();
    return FormatWide(255, u"%02d:%02d:%02d", t.hour, t.minute, t.second);
}

std::u16string ToLower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& u : out) {
        // Only A to Z change; every other unit, non-ASCII letters included, is copied as it is.
        if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u - u'A' + u'a');
    }
    return out;
}

int ReplaceAll(std::u16string& text, std::u16string_view search, std::u16string_view replacement,
               int limit) {
    // An empty search would match at every position, so it replaces nothing.
    if (search.empty()) return 0;
    int count = 0;
    std::size_t pos = text.find(search);
    while (pos != std::u16string::npos) {
        text.replace(pos, search.size(), replacement);
        ++count;
        // A limit of 0 or below means no limit.
        if (limit > 0 && count >= limit) break;
        // Searching resumes after the inserted text, so a replacement that contains the search is
        // never rescanned. "aaa" with "a" replaced by "aa" gives "aaaaaa" and 3.
        pos = text.find(search, pos + replacement.size());
    }
    return count;
}

std::u16string UrlEncode(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() * 3);
    for (char16_t u : text) {
        // Only ASCII letters and digits pass through unchanged; '-', '_', '.' and '~' are
        // percent-encoded too.
        if (IsAsciiAlnum(u)) {
            out += u;
        } else if (u == u' ') {
            out += u"%20";
        } else if (u < 0x80) {
            AppendPercent(out, u);
        } else if (u < 0x800) {
            // Two UTF-8 bytes for U+0080 to U+07FF: U+00E9 gives "%c3%a9".
            AppendPercent(out, 0xC0 | (u >> 6));
            AppendPercent(out, 0x80 | (u & 0x3F));
        } else {
            // Three UTF-8 bytes from U+0800 up: U+4E2D gives "%e4%b8%ad".
            AppendPercent(out, 0xE0 | (u >> 12));
            AppendPercent(out, 0x80 | ((u >> 6) & 0x3F));
            AppendPercent(out, 0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::u16string GetUrlParam(std::u16string_view url, std::u16string_view name) {
    std::u16string key = std::u16string(name) + u"=";
    std::size_t pos = url.find(key);
    if (pos == std::u16string_view::npos) return {};
    // A match at the very start counts as the parameter. Elsewhere the name must follow '?' or
    // '&'. So in "a?xid=1&id=2" the name "id" skips "xid=" and gives "2".
    if (pos != 0) {
        pos = url.find(u"?" + key);
        if (pos == std::u16string_view::npos) pos = url.find(u"&" + key);
        if (pos == std::u16string_view::npos) return {};
        ++pos;
    }
    std::u16string_view value = url.substr(pos + key.size());
    std::size_t end = value.find(u'&');
    // The value ends at the first '&'. '#' is looked for only when there is no '&'.
    if (end == std::u16string_view::npos) end = value.find(u'#');
    return std::u16string(value.substr(0, end));
}

std::u16string GetHost(std::u16string_view url) {
    // std::regex recurses per character it consumes, so a hostile address with a host run of
    // many thousands would exhaust the stack; such a text has no host.
    if (HostRunLength(url) > kMaxHostRunLength) return {};
    static const std::basic_regex<wchar_t> kFull(
        LR"(^((https?://([\w\-_]+\.)+)|([\w\-_]+\.){2,})[a-zA-Z]{2,4})", std::regex::ECMAScript);
    static const std::basic_regex<wchar_t> kPlain(LR"(^([\w\-_]+\.)+[a-zA-Z]{2,4})",
                                                  std::regex::ECMAScript);
    std::wstring wide = ToRegexText(url);
    std::wsmatch match;
    // kFull accepts a scheme followed by one or more labels, or at least two labels without a
    // scheme. kPlain then allows a single label before the final 2 to 4 letters.
    if (!std::regex_search(wide, match, kFull) && !std::regex_search(wide, match, kPlain))
        return {};
    std::wstring found = match.str(0);
    std::size_t p = found.find(L"//");
    // When the match holds a scheme, everything up to and including "//" is dropped, leaving the
    // labels and the final letters.
    if (p != std::wstring::npos && p > 0 && p + 2 < found.size()) found = found.substr(p + 2);
    return FromRegexText(found);
}

std::string Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        int v = value(c);
        // Decoding stops at the first character outside the alphabet, padding '=' included.
        if (v < 0) break;
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // Leftover characters: 2 give one byte, 3 give two bytes, and a single leftover gives none.
    // For example "QQ" gives the one byte 0x41.
    if (count > 0) {
        group <<= 6 * (4 - count);
        for (int i = 0; i < count - 1; ++i)
            out += static_cast<char>((group >> (16 - 8 * i)) & 0xFF);
    }
    return out;
}

std::u16string Md5Hex(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    // Each UTF-16 unit contributes only its low byte, so for ASCII text the digest equals MD5 of
    // its ASCII bytes.
    for (char16_t u : text) bytes += static_cast<char>(u & 0xFF);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // For MD5, length comes back as 16, so the result is 32 lower-case hex digits.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char16_t kHex[] = u"0123456789abcdef";
    std::u16string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}
