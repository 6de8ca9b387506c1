// PelloraStandIn [--port N]: the maker's services on 127.0.0.1 for tests and the demo.
// Port 0 picks a free port; the first line on standard output tells which.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "tools/stand_in.h"

namespace {

constexpr int kDefaultPort = 8090;

std::optional<int> ParsePort(int argc, char** argv) {
    int port = kDefaultPort;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") != 0 || i + 1 >= argc) return std::nullopt;
        std::string text = argv[++i];
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
        if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
            return std::nullopt;
        }
    }
    return port;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<int> port = ParsePort(argc, argv);
    if (!port) {
        std::fprintf(stderr, "usage: PelloraStandIn [--port N]   (0 picks a free port)\n");
        return 2;
    }
    StandIn standIn;
    int bound = standIn.Bind(*port);
    if (bound < 0) {
        std::fprintf(stderr, "PelloraStandIn: cannot listen on 127.0.0.1:%d\n", *port);
        return 1;
    }
    std::printf("PelloraStandIn listening on 127.0.0.1:%d\n", bound);
    std::fflush(stdout);
    return standIn.Serve() ? 0 : 1;
}
