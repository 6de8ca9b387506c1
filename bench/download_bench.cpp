// Downloads a 1 GiB file from 127.0.0.1 with CHttpClient::Download and with the curl
// program, in turns, and compares their median throughput; also reports this process's
// peak memory.
// Run by hand: build/bin/ServiceDownloadBench
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "bench/bench_support.h"
#include "platform/codepage.h"
#include "service/http_client.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kFileSize = 1024ull * 1024 * 1024;
constexpr int kRounds = 6;

void MakeFile(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131) >> 3);
    for (std::uintmax_t written = 0; written < kFileSize; written += block.size()) {
        block[0] = static_cast<char>(written >> 20);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

// Streams the file from disk, so that the server holds only one chunk at a time.
void ServeFile(httplib::Server& server, const fs::path& path) {
    server.Get("/big.bin", [path](const httplib::Request&, httplib::Response& res) {
        auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
        res.set_content_provider(
            kFileSize, "application/octet-stream",
            [in](size_t offset, size_t length, httplib::DataSink& sink) {
                std::vector<char> chunk(std::min<size_t>(length, 256 * 1024));
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                return sink.write(chunk.data(), static_cast<size_t>(in->gcount()));
            });
    });
}

double MiBPerSecond(double seconds) { return kFileSize / 1048576.0 / seconds; }

}  // namespace

int main() {
    fs::path dir = fs::temp_directory_path() / ("pellora-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("writing %s ...\n", (dir / "big.bin").c_str());
    MakeFile(dir / "big.bin");

    httplib::Server server;
    ServeFile(server, dir / "big.bin");
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";
    fs::path target = dir / "copy.bin";

    std::vector<double> clientTimes, curlTimes;
    bool allOk = true;
    // One copy of the file, timed with its CPU use; the file must come out whole.
    struct Run {
        double seconds;
        double cpu;
    };
    auto timed = [&](auto&& download, double (*cpuSeconds)()) {
        // Each run starts with the previous copy written back, so that none pays for another.
        sync();
        double cpu = cpuSeconds();
        Run run{SecondsFor(download), 0};
        run.cpu = cpuSeconds() - cpu;
        allOk &= fs::exists(target) && fs::file_size(target) == kFileSize;
        fs::remove(target);
        return run;
    };
    auto withCurl = [&] { allOk &= RunProgram({"curl", "-s", "-o", target.string(), url}); };
    auto withClient = [&] {
        allOk &= CHttpClient().Download(FromNativePath(url), FromNativePath(target.string()), 0,
                                        u"", u"");
    };
    for (int round = 0; round < kRounds; ++round) {
        // Turns alternate, so that neither always runs in the other's wake.
        Run curl{}, client{};
        if (round % 2 == 0) {
            curl = timed(withCurl, ChildrenCpuSeconds);
            client = timed(withClient, ThreadCpuSeconds);
        } else {
            client = timed(withClient, ThreadCpuSeconds);
            curl = timed(withCurl, ChildrenCpuSeconds);
        }
        std::printf("round %d: curl %.0f MiB/s (%.2f s CPU), Download %.0f MiB/s (%.2f s CPU)\n",
                    round + 1, MiBPerSecond(curl.seconds), curl.cpu, MiBPerSecond(client.seconds),
                    client.cpu);
        curlTimes.push_back(curl.seconds);
        clientTimes.push_back(client.seconds);
    }
    server.stop();
    serving.join();
    fs::remove_all(dir);

    // The runs share two cores with whatever else the machine does; the median resists that.
    double curlRate = MiBPerSecond(Median(curlTimes));
    double clientRate = MiBPerSecond(Median(clientTimes));
    double ratio = clientRate / curlRate;
    double peak = PeakMemoryMiB();
    std::printf("median: curl %.0f MiB/s, Download %.0f MiB/s, ratio %.2f (goal >= 0.90)\n",
                curlRate, clientRate, ratio);
    std::printf("peak memory of this process (server included): %.1f MiB (goal < 64)\n", peak);
    bool met = allOk && ratio >= 0.9 && peak < 64;
    std::printf("%s\n", !allOk ? "a download failed" : met ? "goals met" : "goals missed");
    return met ? 0 : 1;
}
