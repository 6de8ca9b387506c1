#pragma once
// Checking a downloaded package before anything is installed from it: its size and SHA-256
// against the update answer, and, with the public key the program was built with, its
// Ed25519 signature and the signature that binds the answer's version to its SHA-256.
#include <string>
#include <string_view>
#include <vector>

#include "updater/package_facts.h"

// Whether there is anything to check: a fact the answer gave, or a key that requires a
// signature. `publicKey` is the Base64 of the raw 32-byte key; empty when the build has none,
// and then a signature is not looked at.
bool PackageNeedsCheck(const PackageFacts& facts, std::string_view publicKey);

// Empty when the package at `path` passes every check; otherwise one log line for each
// failure, saying what differed.
std::vector<std::u16string> VerifyPackage(const std::u16string& path, const PackageFacts& facts,
                                          std::string_view publicKey);
