#pragma once
// Self-signed certificates made by the tests for servers over TLS on 127.0.0.1.
#include <filesystem>
#include <string>

#include "tests/support/loopback_server.h"

// Writes <name>.crt and <name>.key (PEM) into the directory: a new P-256 key and a
// certificate valid for an hour that names `subjectAltName` (for example "IP:127.0.0.1" or
// "DNS:localhost") and is its own authority, so that the .crt file serves as the CA file
// that trusts it. Throws when OpenSSL fails.
TlsIdentity MakeTestCertificate(const std::filesystem::path& dir, const std::string& name,
                                const std::string& subjectAltName);
