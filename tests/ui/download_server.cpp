/*
 * Runs a cpp-httplib server on loopback with one route per shape of answer a download can meet.
 * The constructor registers every route inside the builder that LoopbackServer is given, and uses
 * that server to count hits and build URLs. File routes serve FileBytes, so tests can compare
 * downloads byte for byte. The slow route streams in chunks and, past half its size, waits at a
 * gate that the test closes and opens, both guarded by one mutex and condition variable.
 */
#include "tests/ui/download_server.h"

#include <chrono>

namespace {

constexpr size_t kDefaultSize = 300000;
// The slow route sends at most 16 KiB per chunk.
constexpr size_t kChunk = 16 * 1024;

size_t SizeParam(const httplib::Request& request) {
    // A missing size parameter gives 300000 bytes.
    return request.has_param("size") ? std::stoul(request.get_param_value("size")) : kDefaultSize;
}

}  // namespace

std::string FileBytes(size_t size, size_t offset) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        const size_t at = offset + i;
        // The value depends only on the absolute position, so a chunk made at an offset matches
        // that slice of the whole file. For example, positions 0, 1 and 2 give 0, 7 and 14.
        bytes[i] = static_cast<char>((at * 7 + at / 251) & 0xFF);
    }
    return bytes;
}

DownloadServer::DownloadServer() {
    server_ = std::make_unique<LoopbackServer>([this](httplib::Server& http, LoopbackServer& self) {
        http.Get(R"(/files/([^/]+))", [&self](const httplib::Request& request,
                                              httplib::Response& response) {
            self.Count(request.path);
            // The attachment's name is the path segment the regex captured.
            response.set_header("Content-Disposition",
                                "attachment; filename=\"" + request.matches[1].str() + "\"");
            response.set_content(FileBytes(SizeParam(request)), "application/octet-stream");
        });
        http.Get(R"(/plain/([^/]+))", [&self](const httplib::Request& request,
                                              httplib::Response& response) {
            self.Count(request.path);
            response.set_content(FileBytes(SizeParam(request)), "application/octet-stream");
        });
        http.Get(R"(/redirect/([^/]+))",
                 [&self](const httplib::Request& request, httplib::Response& response) {
                     self.Count(request.path);
                     // The redirect target keeps the name but drops any query, so /files serves
                     // the default size.
                     response.set_redirect("/files/" + request.matches[1].str());
                 });
        http.Get("/missing", [&self](const httplib::Request& request, httplib::Response& response) {
            self.Count(request.path);
            response.status = 404;
            response.set_content("<html><body>404 Not Found</body></html>", "text/html");
        });
        http.Get("/empty", [&self](const httplib::Request& request, httplib::Response& response) {
            self.Count(request.path);
            response.set_content("", "application/octet-stream");
        });
        http.Get("/slow", [this, &self](const httplib::Request& request,
                                        httplib::Response& response) {
            self.Count(request.path);
            const size_t size = SizeParam(request);
            response.set_content_provider(
                size, "application/octet-stream",
                [this, size](size_t offset, size_t, httplib::DataSink& sink) {
                    // Only chunks that start at or past half the size wait. With size 400000, the
                    // chunk at offset 196608 still goes through and the one at 212992 waits. A
                    // gate that stays closed for the whole wait makes the provider return false,
                    // which ends the transfer.
                    if (offset >= size / 2 && !WaitAtGate()) return false;
                    // The last chunk is cut to the bytes that remain.
                    const std::string bytes = FileBytes(std::min(kChunk, size - offset), offset);
                    // The pause paces the transfer so tests can see partial progress before it
                    // ends.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return sink.write(bytes.data(), bytes.size());
                });
        });
        // The sign-in sets the session; the report comes only with it, else the sign-in page.
        http.Get("/page", [&self](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "sid=member; Path=/");
            response.set_content(
                "<html><body>"
                "<a id='attachment' href='/files/report.xlsx?size=120000'>report</a>"
                "<a id='attribute' href='/plain/pictures.zip?size=90000' download>pictures</a>"
                "<a id='members' href='/members/orders.csv'>orders</a>"
                "<a id='data' download='note.txt' href='data:text/plain,hello%20data'>note</a>"
                "<a id='blob' download='made.txt'>made</a>"
                "<script>document.getElementById('blob').href = URL.createObjectURL("
                "new Blob(['made in the page'], {type: 'text/plain'}));</script>"
                "</body></html>",
                "text/html");
        });
        http.Get(R"(/members/([^/]+))", [&self](const httplib::Request& request,
                                                httplib::Response& response) {
            self.Count(request.path);
            // Both checks must pass: the session cookie from /page and a Referer equal to the
            // page's exact URL, with no query.
            const bool member =
                request.get_header_value("Cookie").find("sid=member") != std::string::npos &&
                request.get_header_value("Referer") == self.Url("/page");
            if (!member) {
                response.set_content("<html><body>请先登录</body></html>", "text/html");
                return;
            }
            response.set_header("Content-Disposition",
                                "attachment; filename=\"" + request.matches[1].str() + "\"");
            response.set_content(FileBytes(50000), "text/csv");
        });
        // Its redirect comes only after a long wait (httplib answers HEAD through GET routes).
        http.Get("/slow-redirect",
                 [&self](const httplib::Request& request, httplib::Response& response) {
                     self.Count(request.path);
                     // The 2 s sleep holds this request's handler thread before the redirect is
                     // sent.
                     std::this_thread::sleep_for(std::chrono::seconds(2));
                     response.set_redirect("/files/late.bin");
                 });
    });
}

std::u16string DownloadServer::WideUrl(const std::string& path) const {
    const std::string url = Url(path);
    return std::u16string(url.begin(), url.end());
}

void DownloadServer::CloseGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Closing wakes nobody. Only chunks that reach the gate later wait.
    gateOpen_ = false;
}

void DownloadServer::OpenGate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gateOpen_ = true;
    }
    // The notification comes after the lock is released, and it wakes every chunk waiting at the
    // gate.
    opened_.notify_all();
}

bool DownloadServer::WaitAtGate() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Bounded, so that a test that never opens the gate cannot hold the server.
    return opened_.wait_for(lock, std::chrono::seconds(20), [this] { return gateOpen_; });
}
