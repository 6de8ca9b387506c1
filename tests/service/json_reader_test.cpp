/*
 * Tests ParseAnswer, AnswerStatus, AnswerMessage and the ReadText, ReadInt64 and ReadFloat field
 * readers against tables of JSON bodies and their expected results. ParseAnswer must succeed
 * before any reader or answer accessor is called on a document. WithValue wraps a fragment as the
 * member "v" of an object, so every reader case looks up "v". The readers fall back to empty text,
 * 0 or 0.0f for a missing member, a type they do not handle, or a root that is not an object.
 */
#include "service/json_reader.h"

#include <gtest/gtest.h>

namespace {

// The member "v" of the object {"v": <json>}; <json> empty leaves "v" out.
rapidjson::Document WithValue(const std::string& json) {
    rapidjson::Document document;
    // A parse failure is only reported, together with the fragment, and the document is returned
    // anyway. Example: "12" becomes {"v":12}, and "" becomes {}, so "v" is missing.
    EXPECT_TRUE(ParseAnswer(json.empty() ? "{}" : "{\"v\":" + json + "}", document)) << json;
    return document;
}

TEST(JsonReader, ParsesOnlyOneStrictDocument) {
    struct Row {
        std::string body;
        bool ok;
    } rows[] = {
        {"{\"status\":200}", true},
        {" {\"status\":200}\r\n ", true},
        {"{\"status\":200} x", false},
        {"{\"status\":200}{}", false},
        {"{'status':200}", false},
        {"{\"status\":200,}", false},
        {"{\"status\":2", false},
        {"", false},
        {"<html>502</html>", false},
        {"[1,2]", true},
        // Nesting a million levels deep neither overflows the stack nor changes the verdict.
        {"{\"status\":200,\"data\":" + std::string(1000000, '[') + std::string(1000000, ']') + "}",
         true},
        {std::string(1000000, '['), false},
    };
    // Each body gets a fresh document. The failure message shows only the first 40 characters
    // because the nesting rows are a million characters long. Surrounding whitespace, including
    // CRLF, is accepted. Trailing content, a second document, single quotes, a trailing comma,
    // truncation, an empty body and HTML are all rejected. An array root passes here; the object
    // check is left to the readers.
    for (const Row& row : rows) {
        rapidjson::Document document;
        EXPECT_EQ(ParseAnswer(row.body, document), row.ok) << row.body.substr(0, 40);
    }
}

TEST(JsonReader, StatusMustBeA32BitInteger) {
    struct Row {
        const char* body;
        std::optional<int32_t> status;
    } rows[] = {
        {"{\"status\":200}", 200},
        {"{\"status\":-1}", -1},
        {"{\"status\":\"200\"}", {}},
        {"{\"status\":200.0}", {}},
        {"{\"status\":4294967496}", {}},
        {"{\"status\":null}", {}},
        {"{\"code\":200}", {}},
        {"[200]", {}},
        {"200", {}},
    };
    // Every body is valid JSON, so an empty result comes from AnswerStatus itself. It rejects
    // text, a fraction written as 200.0, a value beyond the 32-bit range, null, a missing key, an
    // array root and a bare number root.
    for (const Row& row : rows) {
        rapidjson::Document document;
        ASSERT_TRUE(ParseAnswer(row.body, document)) << row.body;
        EXPECT_EQ(AnswerStatus(document), row.status) << row.body;
    }
}

TEST(JsonReader, MessageOnlyFromAString) {
    struct Row {
        const char* body;
        std::u16string msg;
    } rows[] = {
        {"{\"msg\":\"授权无效\"}", u"授权无效"},
        {"{\"msg\":12}", u""},
        {"{\"msg\":null}", u""},
        {"{}", u""},
        {"[\"msg\"]", u""},
    };
    // Only a string member counts, and it is converted from UTF-8 to UTF-16. A number, null, a
    // missing key or an array root all give empty text.
    for (const Row& row : rows) {
        rapidjson::Document document;
        ASSERT_TRUE(ParseAnswer(row.body, document)) << row.body;
        EXPECT_EQ(AnswerMessage(document), row.msg) << row.body;
    }
}

TEST(JsonReader, ReadsText) {
    struct Row {
        std::string json;
        std::u16string text;
    } rows[] = {
        {"", u""},
        {"\"淘宝用户\"", u"淘宝用户"},
        {"12345", u"12345"},
        {"-7", u"-7"},
        {"2201234567890", u"2201234567890"},
        {"9223372036854775807", u"9223372036854775807"},
        {"9223372036854775808", u""},  // beyond 64-bit signed
        {"1.5", u""},
        {"true", u""},
        {"null", u""},
        {"[\"a\"]", u""},
        {"{\"a\":1}", u""},
    };
    // Integers up to INT64_MAX are written as decimal text. One past that limit gives empty text,
    // as do fractions, booleans, null, arrays and objects.
    for (const Row& row : rows) {
        EXPECT_EQ(ReadText(WithValue(row.json), "v"), row.text) << row.json;
    }
}

TEST(JsonReader, ReadsA64BitInteger) {
    struct Row {
        std::string json;
        int64_t value;
    } rows[] = {
        {"", 0},
        {"987654321012", 987654321012},
        {"-42", -42},
        {"\"123456789\"", 123456789},
        {"\"  -15abc\"", -15},
        {"\"+8\"", 8},
        {"\"abc\"", 0},
        {"\"\"", 0},
        {"\"99999999999999999999\"", INT64_MAX},  // held at the limit, as the C library does
        {"12.9", 12},
        {"-12.9", -12},
        {"16777217.0", 16777216},  // narrowed to single precision first
        {"1e30", 0},               // within single precision, beyond 64 bits
        {"1e300", 0},
        {"9223372036854775808", 0},
        {"true", 0},
        {"[1]", 0},
    };
    // Strings are read like the C library's conversion: leading blanks and a sign are accepted,
    // trailing junk is ignored, and overflow is held at the limit. Numbers with a fraction are
    // truncated toward zero, so 12.9 gives 12 and -12.9 gives -12. 16777217 is 2^24+1, which
    // single precision cannot hold, so it becomes 16777216. A numeric 9223372036854775808 gives 0,
    // unlike the overlong string, which is held at INT64_MAX.
    for (const Row& row : rows) {
        EXPECT_EQ(ReadInt64(WithValue(row.json), "v"), row.value) << row.json;
    }
}

TEST(JsonReader, ReadsASinglePrecisionNumber) {
    struct Row {
        std::string json;
        float value;
    } rows[] = {
        {"", 0.0f},
        {"\"20.50\"", 20.5f},
        {"20.5", 20.5f},
        {"20", 20.0f},
        {"\" 7.25%\"", 7.25f},
        {"\"-3\"", -3.0f},
        {"\"abc\"", 0.0f},
        {"\"1e39\"", 0.0f},  // beyond single precision
        {"\"nan\"", 0.0f},
        {"\"inf\"", 0.0f},
        {"1e39", 0.0f},
        {"-1e39", 0.0f},
        {"3.4028234e38", 3.4028234e38f},
        {"3000000000", 0.0f},  // an integer that needs more than 32 bits
        {"false", 0.0f},
        {"{}", 0.0f},
    };
    // Strings accept leading blanks and ignore a trailing "%". Results beyond single precision,
    // nan and inf give 0. The largest finite float, 3.4028234e38, is kept, while the integer
    // 3000000000 is refused.
    for (const Row& row : rows) {
        EXPECT_EQ(ReadFloat(WithValue(row.json), "v"), row.value) << row.json;
    }
}

// With an array root, every reader returns its default instead of looking inside the array.
TEST(JsonReader, ReadersGiveDefaultsForNonObjects) {
    rapidjson::Document array;
    ASSERT_TRUE(ParseAnswer("[1,2,3]", array));
    EXPECT_EQ(ReadText(array, "v"), u"");
    EXPECT_EQ(ReadInt64(array, "v"), 0);
    EXPECT_EQ(ReadFloat(array, "v"), 0.0f);
}

}  // namespace
