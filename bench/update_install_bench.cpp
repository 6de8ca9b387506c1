// Unpacks and copies a generated package of about 5,000 files and 200 MB the way the
// updater installs (UnZip, then the copy loop), and the same with `unzip -q` followed by
// `cp -a`, in turns. Run by hand: build/bin/UpdateInstallBench
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench_support.h"
#include "codepage.h"
#include "installer.h"
#include "unzip_package.h"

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

    double bestOurs = 1e9;
    double bestTools = 1e9;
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
        const double ourSeconds = SecondsFor([&] {
            allOk &= UnZip(FromNativePath(package.string()), Dir(root / "unpack"), u"", session,
                           view) == 0;
            CopyUnpackedEntries(session, Dir(root / "unpack"), view);
        });
        allOk &= fs::exists(root / "install/module49/files/file99.bin");
        std::printf("round %d: unzip+cp %.2f s, UnZip+copy %.2f s (%zu items)\n", round + 1,
                    toolSeconds, ourSeconds, session.entries.size());
        bestTools = std::min(bestTools, toolSeconds);
        bestOurs = std::min(bestOurs, ourSeconds);
    }
    fs::remove_all(root);

    const double ratio = bestTools / bestOurs;
    std::printf("best: unzip+cp %.2f s, UnZip+copy %.2f s, speed ratio %.2f (goal >= 0.80)\n",
                bestTools, bestOurs, ratio);
    const bool met = allOk && ratio >= 0.8;
    std::printf("%s\n", !allOk ? "an installation failed" : met ? "goals met" : "goals missed");
    return met ? 0 : 1;
}
