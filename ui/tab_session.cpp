/*
 * Converts a TabSession to JSON and back, and reads or writes it as one file. SessionToJson writes
 * closedNormally, current and each tab's url, title and Base64 history. SessionFromJson accepts
 * only an object with a tabs array, skips unusable entries and fills gaps with defaults.
 * CTabSessionFile pairs these with a whole-file read and an atomic write.
 */
#include "ui/tab_session.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

std::string Utf8(const std::u16string& text) { return WideToMultiByte(CodePage::Utf8, text); }

std::string ToBase64(const std::string& bytes) {
    // Four characters for each started group of three bytes: 5 bytes take 4 * 2 = 8.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::string> FromBase64(const std::string& text) {
    // Text that is not made of whole four-character groups is rejected before decoding.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes(3 * text.size() / 4, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    // The decoder counts the padding as bytes.
    std::size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) {
        ++padding;
    }
    // "QQ==" decodes to three bytes, two of them padding, leaving one; padding is counted from the
    // end, at most two.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

std::optional<std::u16string> TextMember(const rapidjson::Value& object, const char* name) {
    const auto member = object.FindMember(name);
    // A missing member and one of another JSON type both give nothing.
    if (member == object.MemberEnd() || !member->value.IsString()) return std::nullopt;
    return MultiByteToWide(CodePage::Utf8,
                           std::string(member->value.GetString(), member->value.GetStringLength()));
}

}  // namespace

std::string SessionToJson(const TabSession& session) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("closedNormally");
    writer.Bool(session.closedNormally);
    writer.Key("current");
    writer.Int(session.current);
    writer.Key("tabs");
    writer.StartArray();
    for (const SavedTab& tab : session.tabs) {
        writer.StartObject();
        writer.Key("url");
        writer.String(Utf8(tab.url).c_str());
        writer.Key("title");
        writer.String(Utf8(tab.title).c_str());
        writer.Key("history");
        writer.String(ToBase64(tab.history).c_str());
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return buffer.GetString();
}

std::optional<TabSession> SessionFromJson(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    // Text that is not JSON, or not an object, is no session.
    if (document.HasParseError() || !document.IsObject()) return std::nullopt;
    TabSession session;
    const auto closed = document.FindMember("closedNormally");
    // A missing or non-boolean flag reads as false, so such a session counts as cut short and is
    // reopened.
    session.closedNormally =
        closed != document.MemberEnd() && closed->value.IsBool() && closed->value.GetBool();
    const auto tabs = document.FindMember("tabs");
    if (tabs == document.MemberEnd() || !tabs->value.IsArray()) return std::nullopt;
    for (const auto& entry : tabs->value.GetArray()) {
        if (!entry.IsObject()) continue;
        std::optional<std::u16string> url = TextMember(entry, "url");
        // An entry without a non-empty url is dropped; a missing title becomes empty, and so does
        // history that is missing or not valid Base64.
        if (!url || url->empty()) continue;
        SavedTab tab;
        tab.url = std::move(*url);
        tab.title = TextMember(entry, "title").value_or(std::u16string());
        const auto history = entry.FindMember("history");
        if (history != entry.MemberEnd() && history->value.IsString()) {
            tab.history = FromBase64(history->value.GetString()).value_or(std::string());
        }
        session.tabs.push_back(std::move(tab));
    }
    const auto current = document.FindMember("current");
    if (current != document.MemberEnd() && current->value.IsInt()) {
        session.current = current->value.GetInt();
    }
    // Clamped against the tabs kept: current 5 with three tabs, or any current with no tabs,
    // becomes 0.
    if (session.current < 0 || session.current >= static_cast<int>(session.tabs.size())) {
        session.current = 0;
    }
    return session;
}

std::optional<TabSession> CTabSessionFile::Load() const {
    const std::optional<std::string> json = ReadWholeFile(path_);
    // A file that cannot be read is no session, the same as one that does not parse.
    if (!json) return std::nullopt;
    return SessionFromJson(*json);
}

bool CTabSessionFile::Save(const TabSession& session) const {
    return WriteFileAtomically(path_, SessionToJson(session));
}
