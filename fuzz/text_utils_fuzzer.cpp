// The text utilities: the formatter with any format and arguments, URL and host helpers,
// Base64, MD5, the leading number of a text and the code page conversions. Besides ending,
// each keeps its promise: the formatter its limit, a valid UTF-8 text its round trip, MD5
// its shape, the number reader its range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "service/json_reader.h"
#include "service/text_utils.h"

namespace {

void Require(bool property) {
    if (!property) std::abort();
}

std::u16string Units(const std::string& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    return units;
}

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
    T value{};
    size_t n = std::min(size, sizeof value);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string units = Units(bytes);

    const long long integer = Take<long long>(data, size);
    const double floating = Take<double>(data, size);
    const unsigned small = Take<unsigned>(data, size);
    const std::u16string format =
        FromNativePath(std::string(reinterpret_cast<const char*>(data), size));
    const std::size_t limit = small % 300;
    std::u16string text = FormatWide(limit, format, integer, floating, units, bytes, floating,
                                     integer, static_cast<int>(small), u'x');
    Require(text.size() <= limit);
    Require(FormatText(format, floating, floating, integer, units).size() <= kFormatTextMax);

    std::u16string wide = FromNativePath(bytes);
    if (wide.find(u'\xFFFD') == std::u16string::npos) Require(ToNativePath(wide) == bytes);
    WideToMultiByte(CodePage::Ansi, units);

    if (std::optional<float> number = LeadingFloat(bytes)) Require(std::isfinite(*number));
    std::u16string md5 = Md5Hex(units);
    Require(md5.size() == 32 && md5.find_first_not_of(u"0123456789abcdef") == std::u16string::npos);
    Base64Decode(bytes);
    std::u16string encoded = UrlEncode(units);
    Require(encoded.find_first_not_of(
                u"%0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
            std::u16string::npos);
    GetHost(units);
    GetUrlParam(units, wide);
    std::u16string replaced = units;
    ReplaceAll(replaced, wide.substr(0, 3), u"xy", static_cast<int>(small % 5));
    Require(ToLower(units).size() == units.size());
    return 0;
}
