#include "updater/package_facts.h"

#include <cctype>

namespace {

constexpr std::size_t kSha256HexDigits = 64;

std::optional<std::string> Sha256Of(const rapidjson::Value& value) {
    if (!value.IsString() || value.GetStringLength() != kSha256HexDigits) return std::nullopt;
    std::string digest(value.GetString(), value.GetStringLength());
    for (char& c : digest) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digest;
}

}  // namespace

PackageFacts ReadPackageFacts(const rapidjson::Value& answer) {
    PackageFacts facts;
    if (!answer.IsObject()) return facts;
    if (answer.HasMember("size")) {
        const rapidjson::Value& size = answer["size"];
        if (size.IsUint64()) {
            facts.size = size.GetUint64();
        } else {
            facts.malformed.push_back("size");
        }
    }
    if (answer.HasMember("sha256")) {
        facts.sha256 = Sha256Of(answer["sha256"]);
        if (!facts.sha256) facts.malformed.push_back("sha256");
    }
    if (answer.HasMember("signature")) {
        const rapidjson::Value& signature = answer["signature"];
        if (signature.IsString()) {
            facts.signature = std::string(signature.GetString(), signature.GetStringLength());
        } else {
            facts.malformed.push_back("signature");
        }
    }
    return facts;
}
