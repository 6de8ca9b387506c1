#pragma once
// The downloads' far end: a cpp-httplib server on 127.0.0.1 with the answer shapes a download
// meets, and a slow route held at a gate so that a test can act in the middle of a transfer.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "tests/support/loopback_server.h"

// The bytes every file route serves from `offset` on: the same for the same place, different
// at neighbouring places.
std::string FileBytes(size_t size, size_t offset = 0);

class DownloadServer {
public:
    // Routes (every one counts its hits by path):
    //   /files/<name>?size=N      N bytes (default 300000) as an attachment named <name>
    //   /plain/<name>?size=N      N bytes without a suggested name
    //   /redirect/<name>          302 to /files/<name>
    //   /missing                  404 with an error page
    //   /empty                    200 with no body
    //   /slow?size=N              N bytes; past the first half it waits at the gate
    //   /page                     an HTML page that signs in (a session cookie) with links to an
    //                             attachment, a download, a members' report, data: and blob:
    //   /members/<name>           a report with the session cookie and the page as referer,
    //                             else the sign-in page
    //   /slow-redirect            after 2 s, 302 to /files/late.bin
    DownloadServer();

    std::string Url(const std::string& path) const { return server_->Url(path); }
    std::u16string WideUrl(const std::string& path) const;
    int Hits(const std::string& path) { return server_->Hits(path); }

    // The slow route holds every transfer past its first half until the gate opens.
    void CloseGate();
    void OpenGate();

private:
    bool WaitAtGate();

    std::mutex mutex_;
    std::condition_variable opened_;
    bool gateOpen_ = true;
    std::unique_ptr<LoopbackServer> server_;
};
