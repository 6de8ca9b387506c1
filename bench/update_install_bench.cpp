// Installs a generated package of about 5,000 files and 200 MB into an empty directory, and
// over an installation of the same files, the way the updater does (the size and SHA-256 check,
// then InstallZipPackage: the package's names, room and permissions checked, parallel unpacking
// into the staging directory, the new files prepared and flushed, the journal, every item renamed
// into place), and in turns the same with `unzip -q` followed by `cp -a`. Each with the staging
// directory on the installation's file system, then on a tmpfs (/dev/shm), where the staged files
// are copied instead of renamed. The old version's files, which the updater leaves to a process of
// its own once the new version is in place, are timed apart, as is the Ed25519 signature check that
// a build with a key adds. Goal: into an empty directory, as the tools make an installation, the
// updater at least twice as fast as the tools, best of three. Run by hand:
// build/bin/UpdateInstallBench
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "bench/bench_support.h"
#include "platform/codepage.h"
#include "updater/installer.h"
#include "updater/package_verifier.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDirectories = 50;
constexpr int kFilesPerDirectory = 100;
constexpr std::size_t kAverageFile = 40 * 1024;
constexpr int kRounds = 3;
constexpr double kGoal = 2.0;

// Counts what the installation would show and shows nothing.
class QuietView : public IUpdateView {
public:
    void SetTip(const std::u16string&) override {}
    void SetTipColor(uint32_t) override {}
    void SetStartButtonText(const std::u16string& text) override { button = text; }
    void SetProgress(int) override {}
    void AppendLog(const std::u16string&) override { ++lines; }
    void SetInstalling(bool) override {}
    void Close() override {}
    std::u16string button;
    int lines = 0;
};

// Half text that compresses, half noise that does not, as programs and images mix.
void MakeTree(const fs::path& root, unsigned seed) {
    std::mt19937 random(seed);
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
    facts.version = "1.01";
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
    auto sign = [key](const unsigned char* signedData, std::size_t size) {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        unsigned char signature[64];
        std::size_t signatureLength = sizeof signature;
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, signature, &signatureLength, signedData, size);
        EVP_MD_CTX_free(context);
        return Base64(signature, signatureLength);
    };
    facts.signature = sign(data, bytes.size());
    const std::string versionText = VersionSignedText(*facts.version, *facts.sha256);
    facts.versionSignature =
        sign(reinterpret_cast<const unsigned char*>(versionText.data()), versionText.size());
    unsigned char raw[32];
    std::size_t rawLength = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &rawLength);
    *publicKey = Base64(raw, rawLength);
    EVP_PKEY_free(key);
    return facts;
}

struct Figures {
    double tools = 1e9;
    double ours = 1e9;
    double check = 1e9;
    double removal = 1e9;  // the old version's files, after the updater is done with them
};

// Seconds until the process the installation started has removed the work area it moved
// aside with the old version's files (a minute at most).
double SecondsUntilOldVersionRemoved(const fs::path& install) {
    return SecondsFor([&] {
        for (int i = 0; i < 6000; ++i) {
            bool retired = false;
            for (const auto& entry : fs::directory_iterator(install)) {
                retired |= entry.path().filename().string().rfind(".pellora-update-old-", 0) == 0;
            }
            if (!retired) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

// Best of kRounds for both, each round into an empty installation directory or over a fresh
// copy of the old version (`over`), with staging (the tools' unpack directory and the
// updater's run directory) below `staging`.
Figures Measure(const fs::path& root, const fs::path& staging, bool over, const fs::path& package,
                const PackageFacts& facts, bool* allOk) {
    Figures best;
    const std::u16string packagePath = FromNativePath(package.string());
    for (int round = 0; round < kRounds; ++round) {
        for (const fs::path& dir :
             {root / "install", root / "install2", staging / "unpack2", staging / "work"}) {
            fs::remove_all(dir);
        }
        for (const fs::path& dir : {root / "install", root / "install2"}) {
            if (over) {
                *allOk &= RunProgram({"cp", "-a", (root / "old").string(), dir.string()});
            } else {
                fs::create_directories(dir);
            }
        }
        fs::create_directories(staging / "unpack2");
        fs::create_directories(staging / "work");
        sync();
        const double toolSeconds = SecondsFor([&] {
            *allOk &= RunProgram(
                {"unzip", "-q", "-o", package.string(), "-d", (staging / "unpack2").string()});
            *allOk &= RunProgram(
                {"cp", "-a", (staging / "unpack2").string() + "/.", (root / "install2").string()});
        });
        sync();
        UpdateSession session;
        session.installDir = Dir(root / "install");
        QuietView view;
        InstallActions actions;
        actions.stopBrowser = [] {};
        actions.settle = std::chrono::milliseconds(0);
        double checkSeconds = 0;
        const double ourSeconds = SecondsFor([&] {
            checkSeconds =
                SecondsFor([&] { *allOk &= VerifyPackage(packagePath, facts, "").empty(); });
            *allOk &= InstallZipPackage(packagePath, Dir(staging / "work"), session, view, actions);
        });
        // Even a new installation's emptied work area goes that way; the next round waits.
        const double removalSeconds = SecondsUntilOldVersionRemoved(root / "install");
        *allOk &= view.button == u"更新成功！" &&
                  fs::file_size(root / "install/module49/files/file99.bin") ==
                      fs::file_size(root / "install2/module49/files/file99.bin");
        std::printf("  round %d: unzip+cp %.2f s, updater %.2f s (size and SHA-256 check %.3f s",
                    round + 1, toolSeconds, ourSeconds, checkSeconds);
        if (over) std::printf("; the old version removed %.2f s later", removalSeconds);
        std::printf(")\n");
        best.removal = std::min(best.removal, removalSeconds);
        best.tools = std::min(best.tools, toolSeconds);
        best.ours = std::min(best.ours, ourSeconds);
        best.check = std::min(best.check, checkSeconds);
    }
    return best;
}

}  // namespace

int main() {
    const fs::path root =
        fs::temp_directory_path() / ("pellora-install-bench-" + std::to_string(getpid()));
    const fs::path shm = fs::path("/dev/shm") / root.filename();
    fs::create_directories(root / "tree");
    std::printf("making the package and the old installation ...\n");
    MakeTree(root / "tree", 42);
    MakeTree(root / "old", 7);
    const fs::path package = root / "package.zip";
    if (!RunProgram(
            {"sh", "-c",
             "cd '" + (root / "tree").string() + "' && zip -q -r '" + package.string() + "' ."})) {
        std::printf("zip failed\n");
        return 1;
    }
    std::printf("package: %.0f MB, %d files; %u cores\n", fs::file_size(package) / 1e6,
                kDirectories * kFilesPerDirectory, std::thread::hardware_concurrency());
    std::string publicKey;
    const PackageFacts facts = FactsOf(package, &publicKey);
    PackageFacts unsignedFacts = facts;
    unsignedFacts.signature.reset();
    unsignedFacts.versionSignature.reset();

    bool allOk = true;
    const bool haveTmpfs = fs::create_directories(shm);
    struct Setting {
        const char* what;
        fs::path staging;
        bool over;
        Figures figures;
    };
    std::vector<Setting> settings = {
        {"into an empty directory, staging beside it", root, false, {}},
        {"into an empty directory, staging on tmpfs", shm, false, {}},
        {"over the old version, staging beside it", root, true, {}},
        {"over the old version, staging on tmpfs", shm, true, {}},
    };
    for (Setting& setting : settings) {
        if (!haveTmpfs && setting.staging == shm) continue;
        std::printf("%s:\n", setting.what);
        setting.figures =
            Measure(root, setting.staging, setting.over, package, unsignedFacts, &allOk);
    }
    double signatureSeconds = 1e9;
    const std::u16string packagePath = FromNativePath(package.string());
    for (int round = 0; round < kRounds; ++round) {
        signatureSeconds = std::min(
            signatureSeconds,
            SecondsFor([&] { allOk &= VerifyPackage(packagePath, facts, publicKey).empty(); }));
    }
    fs::remove_all(root);
    fs::remove_all(shm);
    // The goal holds for an installation made anew, as the tools make one; over an old
    // version the figures are reported beside it.
    bool met = allOk;
    for (const Setting& setting : settings) {
        if (!haveTmpfs && setting.staging == shm) continue;
        const Figures& figures = setting.figures;
        const double ratio = figures.tools / figures.ours;
        std::printf(
            "best, %s: unzip+cp %.2f s, updater %.2f s (check %.3f s, %.1f%%), speed ratio "
            "%.2f",
            setting.what, figures.tools, figures.ours, figures.check,
            100 * figures.check / figures.ours, ratio);
        if (setting.over) {
            std::printf("; the old version removed %.2f s after the updater was done\n",
                        figures.removal);
        } else {
            std::printf(" (goal >= %.1f)\n", kGoal);
            met &= ratio >= kGoal;
        }
    }
    std::printf("the check with both Ed25519 signatures: %.3f s\n", signatureSeconds);
    std::printf("%s\n", !allOk ? "an installation failed" : met ? "goals met" : "goals missed");
    return met ? 0 : 1;
}
