#pragma once
// What the update answer says about the package beside its URL: its version, size and
// SHA-256, its Ed25519 signature, and the signature that binds the version to the SHA-256.
// Each is optional; the updater checks those that are given.
#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PackageFacts {
    std::optional<std::string> version;  // UTF-8, as the answer gave it
    std::optional<uint64_t> size;
    std::optional<std::string> sha256;     // 64 lower-case hexadecimal digits
    std::optional<std::string> signature;  // Base64, as the answer gave it
    // Base64 of the signature of VersionSignedText(version, sha256).
    std::optional<std::string> versionSignature;
    // Members that are present in a form that cannot be checked: "version", "size",
    // "sha256", "signature" or "version_signature" (not a string).
    std::vector<std::string> malformed;
};

// Reads "version" (a string), "size" (a non-negative JSON integer), "sha256" (64 hexadecimal
// digits, either case), "signature" and "version_signature" (strings) from the answer object.
PackageFacts ReadPackageFacts(const rapidjson::Value& answer);

// What "version_signature" signs: the version and the package's SHA-256 (lower case), so
// that an old signed package cannot be offered as a newer version.
std::string VersionSignedText(std::string_view version, std::string_view sha256);
