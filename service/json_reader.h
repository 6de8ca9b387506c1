#pragma once
// Reading the affiliate service's JSON answers. Every reader tests the member's type before
// it reads it; a missing member, a member of another type or a non-object gives the default
// (empty text, 0).
#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One strict JSON document with nothing but white space after it. The body is the answer's
// UTF-8 bytes as received, up to its first zero byte: parsed before any conversion, since a
// double-byte code page puts the backslash byte inside some of its characters.
bool ParseAnswer(const std::string& body, rapidjson::Document& document);

// The answer's "status" when the root is an object and "status" an integer of 32 bits.
std::optional<int32_t> AnswerStatus(const rapidjson::Value& root);
// Both in one: parses the body into `answer` and returns its status, if it has one.
std::optional<int32_t> ParseAnswerStatus(const std::string& body, rapidjson::Document& answer);
// A string value (UTF-8 in the answer) as the program has always seen it: through the ANSI
// code page, so characters the code page lacks read as "?". Only for a value that IsString.
std::u16string StringText(const rapidjson::Value& value);
// The answer's "msg" when it is a string.
std::u16string AnswerMessage(const rapidjson::Value& root);

// A string as StringText reads it; an integer of up to 64 bits as its decimal text.
std::u16string ReadText(const rapidjson::Value& object, const char* name);
// An integer; the leading integer of a string; a number with a fraction truncated toward
// zero after narrowing to single precision. Values beyond 64 bits give 0.
int64_t ReadInt64(const rapidjson::Value& object, const char* name);
// A 32-bit integer; a number with a fraction; the leading number of a string. Values
// beyond single precision give 0.
float ReadFloat(const rapidjson::Value& object, const char* name);
// The same number, or nothing when the member is missing, of another type, or a number beyond
// single precision or not finite.
std::optional<float> ReadNumber(const rapidjson::Value& object, const char* name);

// The leading decimal number of a text (optional blanks and sign first) in single precision,
// read the same whatever the locale's decimal point. A text without digits, and a number too
// small for single precision, read as 0; nothing is returned when the number lies beyond
// single precision or is not finite.
std::optional<float> LeadingFloat(std::string_view text);
