#pragma once
// The check values the stand-in's update answers carry for a package: its SHA-256 and its
// Ed25519 signature.
#include <string>
#include <string_view>

// 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

// Base64 of the signature by the committed test key (update_signing_test_key.pem), whose
// public half the tests build the updater with.
std::string SignWithTestKey(std::string_view bytes);

// Base64 of the signature by a key made for this run of the stand-in, which no updater knows.
std::string SignWithForeignKey(std::string_view bytes);
