// Downloads 1 GiB from 127.0.0.1 with the updater's DownloadFile and with the curl program,
// in turns, and compares throughput; the peak memory of this process shows whether the
// download streams. Run by hand: build/bin/UpdateDownloadBench
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "bench/bench_support.h"
#include "platform/codepage.h"
#include "updater/download_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPackageSize = 1024ull * 1024 * 1024;
constexpr std::size_t kPiece = 256 * 1024;
constexpr int kRounds = 3;

// The body is made up as it is sent, so that the server reads no disk and holds one piece.
void ServePackage(httplib::Server& server) {
    static const std::vector<char> piece = [] {
        std::vector<char> bytes(kPiece);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 167) >> 4);
        return bytes;
    }();
    server.Get("/package.zip", [](const httplib::Request&, httplib::Response& res) {
        // Only the length is measured: every piece is the same bytes, wherever it starts.
        res.set_content_provider(kPackageSize, "application/zip",
                                 [](size_t, size_t length, httplib::DataSink& sink) {
                                     return sink.write(piece.data(), std::min(length, kPiece));
                                 });
    });
}

double MiBPerSecond(double seconds) { return kPackageSize / 1048576.0 / seconds; }

}  // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("pellora-update-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    httplib::Server server;
    ServePackage(server);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/package.zip";
    const fs::path target = dir / "package.zip";

    double bestOurs = 1e9;
    double bestCurl = 1e9;
    bool allOk = true;
    int lastShown = 0;
    for (int round = 0; round < kRounds; ++round) {
        sync();
        const double curlSeconds = SecondsFor([&] {
            allOk &= RunProgram({"curl", "-s", "-o", target.string(), url});
        });
        allOk &= fs::file_size(target) == kPackageSize;
        fs::remove(target);
        sync();
        const double ourSeconds = SecondsFor([&] {
            allOk &= DownloadFile(FromNativePath(url), FromNativePath(target.string()), 5,
                                  [&lastShown](int percent) { lastShown = percent; });
        });
        allOk &= fs::file_size(target) == kPackageSize && lastShown == 100;
        fs::remove(target);
        std::printf("round %d: curl %.0f MiB/s, DownloadFile %.0f MiB/s\n", round + 1,
                    MiBPerSecond(curlSeconds), MiBPerSecond(ourSeconds));
        bestCurl = std::min(bestCurl, curlSeconds);
        bestOurs = std::min(bestOurs, ourSeconds);
    }
    server.stop();
    serving.join();
    fs::remove_all(dir);

    const double ratio = MiBPerSecond(bestOurs) / MiBPerSecond(bestCurl);
    const double peak = PeakMemoryMiB();
    std::printf("best: curl %.0f MiB/s, DownloadFile %.0f MiB/s, ratio %.2f (goal >= 0.90)\n",
                MiBPerSecond(bestCurl), MiBPerSecond(bestOurs), ratio);
    std::printf("peak memory of this process (server included): %.1f MiB (goal < 64)\n", peak);
    const bool met = allOk && ratio >= 0.9 && peak < 64;
    std::printf("%s\n", !allOk ? "a download failed" : met ? "goals met" : "goals missed");
    return met ? 0 : 1;
}
