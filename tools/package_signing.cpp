/*
 * Produces the SHA-256 hex and Base64 Ed25519 signatures of package bytes using OpenSSL. Two keys
 * are each created once, on first use: the test key parsed from the embedded PEM, and a key
 * generated fresh in this process. Sign works with either key and returns an empty string if the
 * key or any OpenSSL step fails.
 */
#include "tools/package_signing.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <mutex>

#include "tools/update_signing_test_key.h"

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// call_once makes the parse happen once even under concurrent requests. If the PEM fails to parse,
// the key stays null and every signature comes back empty.
EVP_PKEY* TestKey() {
    static std::once_flag once;
    static Key key;
    std::call_once(once, [] {
        // A length of -1 makes OpenSSL measure the text up to its terminating NUL.
        std::unique_ptr<BIO, BioFree> pem(BIO_new_mem_buf(kUpdateSigningTestKeyPem, -1));
        if (pem) key.reset(PEM_read_bio_PrivateKey(pem.get(), nullptr, nullptr, nullptr));
    });
    return key.get();
}

EVP_PKEY* ForeignKey() {
    static std::once_flag once;
    static Key key;
    // A new key is made for each run, so its signatures match no committed public key.
    std::call_once(once, [] { key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")); });
    return key.get();
}

std::string Base64(const unsigned char* data, std::size_t size) {
    // Each 3 bytes become 4 characters, plus one for the NUL that EVP_EncodeBlock writes. A
    // 64-byte signature gives 88 characters in an 89-byte buffer, and the resize drops the NUL.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

std::string Sign(EVP_PKEY* key, std::string_view bytes) {
    // An empty view may have a null data pointer, so a valid pointer is passed with length 0
    // instead.
    static const unsigned char kNoBytes[1] = {0};
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    // 64 bytes is the size of an Ed25519 signature.
    unsigned char signature[64];
    std::size_t length = sizeof signature;
    const auto* data =
        bytes.empty() ? kNoBytes : reinterpret_cast<const unsigned char*>(bytes.data());
    // Ed25519 signs in one pass with no separate digest, so the digest argument is null and
    // EVP_DigestSign is called once.
    if (!key || !context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(context.get(), signature, &length, data, bytes.size()) != 1) {
        return {};
    }
    return Base64(signature, length);
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // The high nibble comes first, so byte 0xA7 gives "a7".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

std::string SignWithTestKey(std::string_view bytes) { return Sign(TestKey(), bytes); }

std::string SignWithForeignKey(std::string_view bytes) { return Sign(ForeignKey(), bytes); }
