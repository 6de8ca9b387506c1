/*
 * Checks a downloaded package against PackageFacts with OpenSSL. Malformed members are reported
 * first; then, with a build key, both signatures and the version binding; then the file's size,
 * SHA-256 and Ed25519 signature over its whole mapped contents. Every failure adds a line and
 * checking goes on, so the caller sees all findings; only an unreadable file ends VerifyPackage
 * early. PackageNeedsCheck tells whether VerifyPackage has anything to do.
 */
#include "updater/package_verifier.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "updater/format_w.h"
#include "updater/internal/mapped_file.h"

namespace {

// These are the raw sizes of an Ed25519 public key and signature.
constexpr std::size_t kEd25519KeyBytes = 32;
constexpr std::size_t kEd25519SignatureBytes = 64;
constexpr char kSignatureMember[] = "signature";
constexpr char kVersionSignatureMember[] = "version_signature";
// EVP wants a pointer even for no bytes.
constexpr unsigned char kNoBytes[1] = {0};

// Deleter wraps an OpenSSL free function, so unique_ptr releases each object on every return path.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using EncodeContext = std::unique_ptr<EVP_ENCODE_CTX, Deleter<EVP_ENCODE_CTX, EVP_ENCODE_CTX_free>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;

// The decoded bytes when the text is Base64 of exactly `bytes` bytes.
std::optional<std::string> DecodeBase64(std::string_view text, std::size_t bytes) {
    EncodeContext context(EVP_ENCODE_CTX_new());
    // Texts longer than 4096 characters are refused before any decoding.
    if (!context || text.size() > 4096) return std::nullopt;
    // Every 4 Base64 characters decode to at most 3 bytes, plus 3 spare: an 88-character signature
    // text gets a 69-byte buffer.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    auto* buffer = reinterpret_cast<unsigned char*>(out.data());
    int n = 0;
    EVP_DecodeInit(context.get());
    // EVP_DecodeUpdate returns -1 on characters that are not Base64.
    if (EVP_DecodeUpdate(context.get(), buffer, &n,
                         reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size())) < 0) {
        return std::nullopt;
    }
    int last = 0;
    if (EVP_DecodeFinal(context.get(), buffer + n, &last) < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n + last));
    // An exact length is required, so a 44-character key text (32 bytes) passed where a 64-byte
    // signature is expected fails here.
    if (out.size() != bytes) return std::nullopt;
    return out;
}

std::string Sha256Hex(const unsigned char* data, std::size_t size) {
    static const char kHex[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty string, which never equals a 64-digit expected digest.
    if (EVP_Digest(data ? data : kNoBytes, size, digest, &length, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte gives two lower-case digits with the high nibble first, e.g. 0xA5 gives "a5".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

bool SignatureHolds(const std::string& rawKey, const std::string& signature,
                    const unsigned char* data, std::size_t size) {
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(rawKey.data()),
                                        rawKey.size()));
    DigestContext context(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, so the digest type is null and the whole message goes to
    // the one-shot EVP_DigestVerify.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), data ? data : kNoBytes, size) == 1;
}

bool IsSignature(const std::string& member) {
    return member == kSignatureMember || member == kVersionSignatureMember;
}

// A signature counts only for a build with a key.
bool IsChecked(const std::string& member, std::string_view publicKey) {
    // With no key, malformed signature members are ignored; every other malformed member counts.
    return !IsSignature(member) || !publicKey.empty();
}

bool IsMalformed(const PackageFacts& facts, const char* member) {
    return std::find(facts.malformed.begin(), facts.malformed.end(), member) !=
           facts.malformed.end();
}

// The decoded signature the answer gives under `member`; a failure line when it is missing
// or no signature at all (a malformed member has its line already).
std::optional<std::string> SignatureOf(const std::optional<std::string>& text,
                                       const PackageFacts& facts, const char* member,
                                       const std::u16string& missing,
                                       std::vector<std::u16string>* failures) {
    // A malformed member already has its line from VerifyPackage, so no second line is added.
    if (IsMalformed(facts, member)) return std::nullopt;
    if (!text) {
        failures->push_back(missing);
        return std::nullopt;
    }
    std::optional<std::string> signature = DecodeBase64(*text, kEd25519SignatureBytes);
    // Text that is not Base64 of exactly 64 bytes is reported as a format error.
    if (!signature) failures->push_back(FormatW(u"更新信息中的%S格式错误", member));
    return signature;
}

// The signature that binds the version to the package's digest: without it an old signed
// package could be offered again as a newer version.
void CheckVersionSignature(const PackageFacts& facts, const std::optional<std::string>& key,
                           std::vector<std::u16string>* failures) {
    const std::optional<std::string> signature = SignatureOf(
        facts.versionSignature, facts, kVersionSignatureMember,
        FormatW(u"更新信息未包含%S，无法确认更新的版本", kVersionSignatureMember), failures);
    // Without a usable version signature the binding is not checked further; its absence or bad
    // form is already reported.
    if (!signature) return;
    for (const char* member : {"version", "sha256"}) {
        // A malformed version or sha256 already has its own line.
        if (IsMalformed(facts, member)) return;
    }
    if (!facts.version || !facts.sha256) {
        failures->push_back(
            FormatW(u"更新信息未包含%S，无法确认更新的版本", facts.version ? "sha256" : "version"));
        return;
    }
    const std::string text = VersionSignedText(*facts.version, *facts.sha256);
    // With an invalid key the signature is decoded but not verified; the key's own failure line
    // covers it.
    if (key && !SignatureHolds(*key, *signature,
                               reinterpret_cast<const unsigned char*>(text.data()), text.size())) {
        failures->push_back(
            FormatW(u"更新版本签名无效：版本%S和这个更新文件不是一起签的", *facts.version));
    }
}

}  // namespace

bool PackageNeedsCheck(const PackageFacts& facts, std::string_view publicKey) {
    // A key alone is enough, since it demands signatures even when the answer gives no size or
    // digest. A version without a key is not checked.
    return facts.size || facts.sha256 || !publicKey.empty() ||
           std::any_of(facts.malformed.begin(), facts.malformed.end(),
                       [publicKey](const std::string& m) { return IsChecked(m, publicKey); });
}

std::vector<std::u16string> VerifyPackage(const std::u16string& path, const PackageFacts& facts,
                                          std::string_view publicKey) {
    std::vector<std::u16string> failures;
    for (const std::string& member : facts.malformed) {
        if (IsChecked(member, publicKey)) {
            failures.push_back(FormatW(u"更新信息中的%S格式错误", member));
        }
    }
    std::optional<std::string> signature;
    std::optional<std::string> key;
    // Without a key, neither signature member is read.
    if (!publicKey.empty()) {
        signature = SignatureOf(facts.signature, facts, kSignatureMember,
                                u"更新信息未包含签名，无法确认更新文件的来源", &failures);
        key = DecodeBase64(publicKey, kEd25519KeyBytes);
        if (!key) failures.push_back(u"程序内置的更新签名公钥无效");
        CheckVersionSignature(facts, key, &failures);
    }

    const CMappedFile file(path);
    if (!file.IsOpen()) {
        failures.push_back(u"无法读取更新文件：" + path);
        return failures;
    }
    // The size is compared even when a digest is also given, so both mismatches can be reported.
    if (facts.size && *facts.size != file.size()) {
        failures.push_back(FormatW(u"更新文件大小不符：应为%llu字节，实际为%llu字节",
                                   static_cast<unsigned long long>(*facts.size),
                                   static_cast<unsigned long long>(file.size())));
    }
    if (facts.sha256) {
        const std::string actual = Sha256Hex(file.data(), file.size());
        if (actual != *facts.sha256) {
            failures.push_back(
                FormatW(u"更新文件SHA-256不符：应为%S，实际为%S", *facts.sha256, actual));
        }
    }
    // The signature covers the whole file and is verified only when both it and the key decoded.
    if (signature && key && !SignatureHolds(*key, *signature, file.data(), file.size())) {
        failures.push_back(u"更新文件签名无效：不是用更新签名密钥为这个文件签的");
    }
    return failures;
}
