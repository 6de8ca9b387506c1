// Times 1,000 signed session-query POSTs against the stand-in service on 127.0.0.1, each
// on a connection of its own: with CHttpClient::Post, and with one curl program run that
// sends the same 1,000 requests with "Connection: close".
// Run by hand: build/bin/ServicePostBench >/dev/null (standard output carries the
// stand-in's request log; the figures go to standard error).
#include <cstdio>
#include <thread>

#include "bench/bench_support.h"
#include "platform/codepage.h"
#include "service/http_client.h"
#include "service/text_utils.h"
#include "tools/stand_in.h"

namespace {

constexpr int kRequests = 1000;

}  // namespace

int main() {
    StandIn standIn;
    int port = standIn.Bind(0);
    if (port < 0) return 1;
    std::thread serving([&standIn] { standIn.Serve(); });

    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/tb-session/query";
    std::string body =
        "appkey=pkpmzes&user_id=2&sign=" + WideToMultiByte(CodePage::Utf8, Md5Hex(u"velo:2"));
    std::u16string wideUrl = FromNativePath(url);
    std::u16string wideBody = FromNativePath(body);

    int failed = 0;
    double clientSeconds = SecondsFor([&] {
        for (int i = 0; i < kRequests; ++i) {
            HttpResponse response;
            failed += !CHttpClient().Post(wideUrl, wideBody, response) || response.status != 200;
        }
    });

    std::vector<std::string> curl = {"curl", "-s", "-H", "Connection: close", "-d", body};
    for (int i = 0; i < kRequests; ++i) curl.insert(curl.end(), {"-o", "/dev/null", url});
    bool curlOk = false;
    double curlSeconds = SecondsFor([&] { curlOk = RunProgram(curl); });

    standIn.Stop();
    serving.join();
    std::fprintf(stderr,
                 "%d POSTs, new connection each: Post %.3f s (%.2f ms each, %d failed); "
                 "curl %.3f s (%.2f ms each)%s\n",
                 kRequests, clientSeconds, clientSeconds * 1000 / kRequests, failed, curlSeconds,
                 curlSeconds * 1000 / kRequests, curlOk ? "" : " [curl failed]");
    return failed == 0 && curlOk ? 0 : 1;
}
