#pragma once
// What the update answer says about the package beside its URL: its size, its SHA-256 and
// its Ed25519 signature. Each is optional; the updater checks those that are given.
#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PackageFacts {
    std::optional<uint64_t> size;
    std::optional<std::string> sha256;     // 64 lower-case hexadecimal digits
    std::optional<std::string> signature;  // Base64, as the answer gave it
    // Members that are present in a form that cannot be checked: "size", "sha256" or
    // "signature" (not a string).
    std::vector<std::string> malformed;
};

// Reads "size" (a non-negative JSON integer), "sha256" (64 hexadecimal digits, either case)
// and "signature" (a string) from the answer object.
PackageFacts ReadPackageFacts(const rapidjson::Value& answer);
