// Checks, unpacks and copies a generated package of about 5,000 files and 200 MB the way
// the updater installs (the size and SHA-256 check, UnZip, then the copy loop), and unpacks
// and copies the same with `unzip -q` followed by `cp -a`, in turns. The Ed25519 signature
// check that a build with a key adds is timed apart. Run by hand: build/bin/UpdateInstallBench
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench/bench_support.h"
#include "platform/codepage.h"
#include "updater/installer.h"
#include "updater/package_verifier.h"
#include "updater/unzip_package.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDirectories = 50;
constexpr int kFilesPerDirectory = 100;
constexpr std::size_t kAverageFile = 40 * 1024;
constexpr int kRounds = 3;

// Counts what the installation would show and shows nothing.
class QuietView : public IUpdateView {
public:
    void SetTip(const std::u16string&) override {}
    void SetTipColor(uint32_t) override {}
    void SetStartButtonText(const std::u16string&) override {}
    void SetProgress(int) override {}
    void AppendLog(const std::u16string&) override { ++lines; }
    void SetUnpackDirectory(const std::u16string&) override {}
    void Close() override {}
    int lines = 0;
};

// Half text that compresses, half noise that does not, as programs and images mix.
void MakeTree(const fs::path& root) {
    std::mt19937 random(42);
    std::uniform_int_distribution<std::size_t> size(kAverageFile / 2, kAverageFile * 3 / 2);
    std::string text;
    while (text.size() < kAverageFile * 2) text += "pellora explorer update payload line\n";
    for (int d = 0; d < kDirectories; ++d) {
        const fs::path dir = root / ("module" + std::to_string(d)) / "files";
        fs::create_directories(dir);
        for (int f = 0; f < kFilesPerDirectory; ++f) {
            std::string data = text.substr(0, size(random));
            for (std::size_t i = 0; i < data.size() / 2; ++i) data[i] = static_cast<char>(random());
            std::ofstream(dir / ("file" + std::to_string(f) + ".bin"), std::ios::binary) << data;
        }
    }
}

std::u16string Dir(const fs::path& path) { return FromNativePath(path.string() + "/"); }

std::string Base64(const unsigned char* data, std::size_t size) {
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    out.resize(static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size))));
    return out;
}

// The facts an update answer would carry for the package, signed with a key made here;
// the public key goes to `publicKey`.
PackageFacts FactsOf(const fs::path& package, std::string* publicKey) {
    std::ifstream in(package, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    PackageFacts facts;
    facts.size = bytes.size();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data, bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    facts.sha256.emplace();
    for (unsigned int i = 0; i < length; ++i) {
        *facts.sha256 += kHex[digest[i] >> 4];
        *facts.sha256 += kHex[digest[i] & 0xF];
    }
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    std::size_t signatureLength = sizeof signature;
    unsigned char raw[32];
    std::size_t rawLength = sizeof raw;
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context, signature, &signatureLength, data, bytes.size());
    EVP_PKEY_get_raw_public_key(key, raw, &rawLength);
    facts.signature = Base64(signature, signatureLength);
    *publicKey = Base64(raw, rawLength);
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return facts;
}

}  // namespace

int main() {
    const fs::path root =
        fs::temp_directory_path() / ("pellora-install-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "tree");
    std::printf("making the package ...\n");
    MakeTree(root / "tree");
    const fs::path package = root / "package.zip";
    if (!RunProgram(
            {"sh", "-c",
             "cd '" + (root / "tree").string() + "' && zip -q -r '" + package.string() + "' ."})) {
        std::printf("zip failed\n");
        return 1;
    }
    std::printf("package: %.0f MB\n", fs::file_size(package) / 1e6);
    std::string publicKey;
    PackageFacts facts = FactsOf(package, &publicKey);
    PackageFacts unsignedFacts = facts;
    unsignedFacts.signature.reset();
    const std::u16string packagePath = FromNativePath(package.string());

    double bestOurs = 1e9;
    double bestTools = 1e9;
    double bestCheck = 1e9;
    double bestSignature = 1e9;
    bool allOk = true;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* name : {"unpack", "install", "unpack2", "install2"}) {
            fs::remove_all(root / name);
            fs::create_directories(root / name);
        }
        sync();
        const double toolSeconds = SecondsFor([&] {
            allOk &=
                RunProgram({"unzip", "-q", package.string(), "-d", (root / "unpack2").string()});
            allOk &= RunProgram(
                {"cp", "-a", (root / "unpack2").string() + "/.", (root / "install2").string()});
        });
        sync();
        UpdateSession session;
        session.installDir = Dir(root / "install");
        QuietView view;
        double checkSeconds = 0;
        const double ourSeconds = SecondsFor([&] {
            checkSeconds =
                SecondsFor([&] { allOk &= VerifyPackage(packagePath, unsignedFacts, "").empty(); });
            allOk &= UnZip(packagePath, Dir(root / "unpack"), u"", session, view) == 0;
            CopyUnpackedEntries(session, Dir(root / "unpack"), view);
        });
        allOk &= fs::exists(root / "install/module49/files/file99.bin");
        const double signatureSeconds =
            SecondsFor([&] { allOk &= VerifyPackage(packagePath, facts, publicKey).empty(); });
        std::printf(
            "round %d: unzip+cp %.2f s, check+UnZip+copy %.2f s (size and SHA-256 check %.3f s, "
            "%.1f%%; %zu items); with the signature the check takes %.3f s\n",
            round + 1, toolSeconds, ourSeconds, checkSeconds, 100 * checkSeconds / ourSeconds,
            session.entries.size(), signatureSeconds);
        bestTools = std::min(bestTools, toolSeconds);
        bestOurs = std::min(bestOurs, ourSeconds);
        bestCheck = std::min(bestCheck, checkSeconds);
        bestSignature = std::min(bestSignature, signatureSeconds);
    }
    fs::remove_all(root);

    const double ratio = bestTools / bestOurs;
    std::printf("best: unzip+cp %.2f s, check+UnZip+copy %.2f s, speed ratio %.2f (goal >= 0.80)\n",
                bestTools, bestOurs, ratio);
    std::printf(
        "best check: size and SHA-256 %.3f s (%.1f%% of check+UnZip+copy), with the "
        "Ed25519 signature %.3f s\n",
        bestCheck, 100 * bestCheck / bestOurs, bestSignature);
    const bool met = allOk && ratio >= 0.8;
    std::printf("%s\n", !allOk ? "an installation failed" : met ? "goals met" : "goals missed");
    return met ? 0 : 1;
}
