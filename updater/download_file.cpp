/*
 * Fetches one URL into a file through the WinINet-shaped layer. The status and the announced
 * length are checked before the file is created. The body is then copied in fixed-size reads, with
 * the bytes counted against the limit and a percentage reported as it grows.
 */
#include "updater/download_file.h"

#include <cstdint>
#include <vector>

#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/files.h"
#include "updater/format_w.h"
#include "updater/http_client.h"
#include "updater/internal/internet_request.h"
#include "updater/internal/wininet.h"

namespace {

constexpr uint32_t kReadSize = 40959;
constexpr uint32_t kUrlFlags = INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_TRANSFER_BINARY;

}  // namespace

bool DownloadFile(std::u16string_view url, std::u16string_view filePath, int step,
                  const ProgressSink& onProgress, std::u16string_view caFile, uint64_t limit) {
    RootHandle root = InternetOpen(UserAgent16(), INTERNET_OPEN_TYPE_DIRECT, 0);
    if (!root) return false;
    // The certificate file is set on the root before the URL is opened, so the request opened from
    // it uses that file.
    root->caFile = ToNativePath(caFile);
    RequestHandle request = InternetOpenUrl(*root, url, u"", kUrlFlags);
    if (!request) return false;
    uint64_t status = 0;
    if (!HttpQueryInfo(*request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status)) {
        return false;
    }
    DiagPrint(FormatW(u"dwStatus:%d\n", static_cast<int>(status)));
    // An error page is no package: saving it would stop the browser for nothing.
    if (status >= 400) return false;

    uint64_t length = 0;
    if (!HttpQueryInfo(*request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length)) {
        // A missing Content-Length leaves length at 0, meaning unknown: the limit check passes
        // here and no progress is reported.
        length = 0;
    }
    DiagPrint(FormatW(u"filesize:%ld\n", static_cast<long long>(length)));
    if (length > limit) return false;

    CFile file(filePath, CFile::Mode::CreateAlways);
    if (!file.IsOpen()) return false;

    std::vector<char> buffer(kReadSize + 1);
    uint64_t total = 0;
    uint64_t shown = 0;
    for (;;) {
        uint32_t read = 0;
        if (!InternetReadFile(*request, buffer.data(), kReadSize, &read)) return false;
        if (read == 0) break;
        total += read;
        // A server that sends more than it may never fills the disk.
        if (total > limit || !file.Write(buffer.data(), read)) return false;
        if (length == 0) continue;
        // For example, with length 1000 and step 5, total 60 gives 6, which is reported; the next
        // report comes at 11 or more.
        const uint64_t percent = total * 100 / length;
        // The percent passes 100 only when the server sends more than it announced, and beyond 105
        // nothing more is reported; 100 is reported even when it is less than a step above the
        // last report.
        if (percent <= 105 && (percent >= shown + step || percent >= 100)) {
            if (onProgress) onProgress(static_cast<int>(percent));
            shown = percent;
        }
    }
    // Success depends on the final flush as well, so a buffered write that fails still fails the
    // download.
    return file.Flush();
}
