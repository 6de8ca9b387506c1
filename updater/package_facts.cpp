/*
 * Turns the update answer's JSON object into PackageFacts. Each member is copied when it has the
 * expected form and is otherwise named in `malformed`, so a caller can tell an absent member from
 * a bad one. The digest is also lower-cased, the form VersionSignedText and the verifier compare
 * against.
 */
#include "updater/package_facts.h"

#include <cctype>

namespace {

constexpr std::size_t kSha256HexDigits = 64;

std::optional<std::string> Sha256Of(const rapidjson::Value& value) {
    // The length is checked before the digits, so a 63-digit text fails without being scanned.
    if (!value.IsString() || value.GetStringLength() != kSha256HexDigits) return std::nullopt;
    std::string digest(value.GetString(), value.GetStringLength());
    for (char& c : digest) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        // Lower-casing lets an upper-case digest in the answer equal the lower-case hex that the
        // verifier computes from the file.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digest;
}

std::optional<std::string> StringOf(const rapidjson::Value& value) {
    if (!value.IsString()) return std::nullopt;
    return std::string(value.GetString(), value.GetStringLength());
}

// A member that is a string, or its name among the malformed ones.
void ReadString(const rapidjson::Value& answer, const char* name, std::optional<std::string>* out,
                std::vector<std::string>* malformed) {
    // An absent member leaves `out` empty and adds nothing to `malformed`; only a present
    // non-string is reported.
    if (!answer.HasMember(name)) return;
    *out = StringOf(answer[name]);
    if (!*out) malformed->push_back(name);
}

}  // namespace

std::string VersionSignedText(std::string_view version, std::string_view sha256) {
    // The parts are joined by "\n" with no closing newline, e.g. version "2.1" and digest d give
    // "pellora-update-version\n2.1\nd"; a signer must sign exactly these bytes.
    return "pellora-update-version\n" + std::string(version) + "\n" + std::string(sha256);
}

PackageFacts ReadPackageFacts(const rapidjson::Value& answer) {
    PackageFacts facts;
    // An answer that is not an object gives facts with nothing set and nothing malformed.
    if (!answer.IsObject()) return facts;
    ReadString(answer, "version", &facts.version, &facts.malformed);
    if (answer.HasMember("size")) {
        const rapidjson::Value& size = answer["size"];
        // IsUint64 refuses negative numbers and non-integers such as -1 or 12.5.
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
    ReadString(answer, "signature", &facts.signature, &facts.malformed);
    ReadString(answer, "version_signature", &facts.versionSignature, &facts.malformed);
    return facts;
}
