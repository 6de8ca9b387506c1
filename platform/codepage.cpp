/*
 * Converts between UTF-16 and multibyte text with iconv, always passing through UTF-16LE bytes.
 * UTF-8 is fixed, while the ANSI charset is the override from SetAnsiCodePage or else the locale's
 * charset, read once. Conversion fills a fixed buffer in a loop and puts a replacement in place of
 * each unit it cannot convert instead of stopping: U+FFFD when decoding and "?" when encoding. If
 * iconv cannot open the pair of charsets, the result is empty.
 */
#include "platform/codepage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <mutex>

namespace {

std::mutex g_charsetLock;
std::string g_charsetOverride;

std::string LocaleCharset() {
    // An empty locale name reads LC_CTYPE from the environment; if that fails, UTF-8 is used.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return "UTF-8";
    std::string name = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    // The plain C/POSIX locale reports ASCII; we treat it as UTF-8 so that nothing is lost.
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII") return "UTF-8";
    return name;
}

const std::string& DefaultCharset() {
    // Computed on the first call only, so later changes to the environment are not seen.
    static const std::string name = LocaleCharset();
    return name;
}

std::string CharsetOf(CodePage cp) {
    if (cp == CodePage::Utf8) return "UTF-8";
    // Every code page other than UTF-8 maps to the ANSI name, including any override.
    return AnsiCodePageName();
}

class Iconv {
public:
    Iconv(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Iconv() {
        // iconv_open signals failure with (iconv_t)-1, so only a real descriptor is closed.
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Runs iconv over the whole input; on a unit it cannot convert it skips `skip(in, left)`
// input bytes and appends `replacement` instead.
template <typename SkipFn>
std::string Convert(const Iconv& conv, const char* data, size_t size,
                    const std::string& replacement, SkipFn skip) {
    std::string out;
    if (!conv.ok()) return out;
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
        // Output produced before any error is kept before the code decides what to do next.
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // A result other than -1 means all input was consumed.
        if (r != static_cast<size_t>(-1)) break;
        // E2BIG only means the 4096-byte buffer is full, so the loop goes round again with an
        // empty buffer.
        if (errno == E2BIG) continue;
        // Any other error, such as an invalid or cut-off sequence, skips input and appends the
        // replacement. Decoding UTF-8 "a\xFFb" gives a, U+FFFD, b.
        size_t n = skip(in, inLeft);
        in += n;
        inLeft -= n;
        out += replacement;
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // A flush call with null input emits any closing shift sequence of a stateful charset.
    iconv(conv.get(), nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    return out;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void SetAnsiCodePage(const std::string& charset) {
    std::lock_guard<std::mutex> lock(g_charsetLock);
    g_charsetOverride = charset;
}

std::string AnsiCodePageName() {
    {
        std::lock_guard<std::mutex> lock(g_charsetLock);
        // An empty override means none is set. The lock covers only this read, not the locale
        // lookup.
        if (!g_charsetOverride.empty()) return g_charsetOverride;
    }
    return DefaultCharset();
}

std::u16string MultiByteToWide(CodePage cp, std::string_view bytes) {
    if (bytes.empty()) return {};
    Iconv conv("UTF-16LE", CharsetOf(cp));
    // The replacement is appended as raw bytes, and the pairing below turns it into the single
    // unit 0xFFFD.
    const std::string replacement("\xFD\xFF", 2);  // U+FFFD, little endian
    std::string raw = Convert(conv, bytes.data(), bytes.size(), replacement,
                              [](const char*, size_t) { return size_t{1}; });
    std::u16string out(raw.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        // Bytes pair low first, so FD FF becomes 0xFFFD whatever the host byte order.
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                       (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    }
    return out;
}

std::string WideToMultiByte(CodePage cp, std::u16string_view text) {
    if (text.empty()) return {};
    std::string raw;
    raw.reserve(text.size() * 2);
    for (char16_t u : text) {
        // Each unit is split low byte first, which is what the UTF-16LE source charset expects.
        raw += static_cast<char>(u & 0xFF);
        raw += static_cast<char>(u >> 8);
    }
    Iconv conv(CharsetOf(cp), "UTF-16LE");
    // Skip one whole character: a surrogate pair when it is one, else a single unit.
    auto skip = [](const char* in, size_t left) -> size_t {
        if (left >= 4) {
            char16_t first = static_cast<char16_t>(static_cast<unsigned char>(in[0]) |
                                                   (static_cast<unsigned char>(in[1]) << 8));
            char16_t second = static_cast<char16_t>(static_cast<unsigned char>(in[2]) |
                                                    (static_cast<unsigned char>(in[3]) << 8));
            // A valid pair such as D83D DE00 is skipped as one character and yields a single "?".
            if (IsHighSurrogate(first) && IsLowSurrogate(second)) return 4;
        }
        // A lone surrogate or any other unit skips just its two bytes.
        return left >= 2 ? 2 : left;
    };
    return Convert(conv, raw.data(), raw.size(), "?", skip);
}

std::string ToNativePath(std::u16string_view path) { return WideToMultiByte(CodePage::Utf8, path); }

std::u16string FromNativePath(std::string_view path) {
    return MultiByteToWide(CodePage::Utf8, path);
}
