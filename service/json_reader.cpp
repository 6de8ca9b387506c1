/*
 * Parses the service's answers with rapidjson and reads typed members out of them. ParseAnswer
 * fills a Document. The Read* helpers look a member up through Member and convert it according to
 * its JSON type. The number readers share Narrow and LeadingFloat, so every float they return is
 * finite and within single precision.
 */
#include "service/json_reader.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "service/text_utils.h"

namespace {

// The largest finite single-precision value; anything beyond it would become infinity when
// narrowed.
constexpr double kFloatLimit = 3.4028234e38;
// 2^63: the first value a 64-bit signed integer cannot hold.
constexpr float kInt64Limit = 9223372036854775808.0f;

const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::optional<float> Narrow(double value) {
    // For example 1e39 and NaN give nothing, and 1.5 gives 1.5f.
    if (!std::isfinite(value) || std::fabs(value) > kFloatLimit) return std::nullopt;
    return static_cast<float>(value);
}

// Whether a decimal number that a double cannot hold is too small rather than too large.
// Only this case reaches the C library, in the "C" locale so that the point is always ".".
bool Underflows(const std::string& number) {
    // Created once on first use and kept, so strtod_l never depends on the current global locale.
    static const locale_t kCLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // An out-of-range result is either huge (overflow) or close to zero (underflow). For example
    // "1e-400" gives true and "1e400" gives false.
    return std::fabs(strtod_l(number.c_str(), nullptr, kCLocale)) < 1.0;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool ParseAnswer(const std::string& body, rapidjson::Document& document) {
    // The recursive parser takes a stack frame per nesting level, so an answer of a few
    // megabytes of "[" would overflow the stack; the iterative one reads the same grammar.
    std::string_view text(body.data(), std::min(body.size(), body.find('\0')));
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !document.HasParseError();
}

std::optional<int32_t> AnswerStatus(const rapidjson::Value& root) {
    const rapidjson::Value* status = Member(root, "status");
    if (!status || !status->IsInt()) return std::nullopt;
    return status->GetInt();
}

std::optional<int32_t> ParseAnswerStatus(const std::string& body, rapidjson::Document& answer) {
    if (!ParseAnswer(body, answer)) return std::nullopt;
    return AnswerStatus(answer);
}

std::u16string StringText(const rapidjson::Value& value) {
    return Utf8ThroughAnsi(std::string_view(value.GetString(), value.GetStringLength()));
}

std::u16string AnswerMessage(const rapidjson::Value& root) {
    const rapidjson::Value* msg = Member(root, "msg");
    if (!msg || !msg->IsString()) return {};
    return StringText(*msg);
}

std::u16string ReadText(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = Member(object, name);
    if (!value) return {};
    if (value->IsString()) return StringText(*value);
    if (value->IsInt()) return FormatText(u"%d", value->GetInt());
    // Reached for integers beyond 32 bits: 5000000000 becomes "5000000000". Doubles, booleans and
    // null give empty text.
    if (value->IsInt64()) return FormatText(u"%lld", static_cast<long long>(value->GetInt64()));
    return {};
}

int64_t ReadInt64(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = Member(object, name);
    if (!value) return 0;
    // Clamps on overflow, as the C library's conversion does.
    if (value->IsString()) return std::strtoll(value->GetString(), nullptr, 10);
    if (value->IsInt64()) return value->GetInt64();
    if (value->IsDouble()) {
        std::optional<float> narrowed = Narrow(value->GetDouble());
        // Single precision can round up to 2^63 itself: 9.2233720368547748e18 narrows to exactly
        // 2^63 and is refused. 12.9 gives 12 and -12.9 gives -12.
        if (narrowed && std::fabs(*narrowed) < kInt64Limit) return static_cast<int64_t>(*narrowed);
    }
    // Also reached for unsigned values beyond int64, which rapidjson types as neither Int64 nor
    // Double, and for booleans and null.
    return 0;
}

std::optional<float> ReadNumber(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = Member(object, name);
    if (!value) return std::nullopt;
    if (value->IsString()) {
        return LeadingFloat(std::string_view(value->GetString(), value->GetStringLength()));
    }
    // An integer beyond 32 bits matches neither this test nor the next, so 5000000000 gives
    // nothing.
    if (value->IsDouble()) return Narrow(value->GetDouble());
    if (value->IsInt()) return static_cast<float>(value->GetInt());
    return std::nullopt;
}

float ReadFloat(const rapidjson::Value& object, const char* name) {
    return ReadNumber(object, name).value_or(0.0f);
}

std::optional<float> LeadingFloat(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    bool negative = false;
    // The sign is taken here because from_chars rejects a leading "+". The value is negated at the
    // end.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    // A second sign is refused so that "--1" does not read as 1. An empty or all-blank text, or a
    // lone sign, also gives 0.
    if (pos >= text.size() || text[pos] == '+' || text[pos] == '-') return 0.0f;
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value,
                                        std::chars_format::general);
    // No digits at the start, as in "abc" or ".", reads as 0. "inf" and "nan" do parse, and Narrow
    // refuses them below.
    if (error == std::errc::invalid_argument) return 0.0f;
    if (error == std::errc::result_out_of_range) {
        // Only the characters from_chars consumed are passed on, so trailing text such as "元"
        // never reaches strtod_l.
        if (Underflows(std::string(text.data() + pos, end))) return 0.0f;
        return std::nullopt;
    }
    // For example " -12.5元" gives -12.5f.
    return Narrow(negative ? -value : value);
}
