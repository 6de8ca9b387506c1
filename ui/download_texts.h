#pragma once
// What the download list shows, and the names it derives from addresses and paths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The file name part of an address or a path: what follows the last "/", the whole text
// when it holds none.
std::u16string DownloadFileName(std::u16string_view text);
// The folder part of a path: what precedes the last "/", empty when it holds none.
std::u16string DownloadFolder(std::u16string_view path);

// "<MD5 of the url>_<tick>_<number of downloads before>".
std::u16string DownloadKey(std::u16string_view url, uint32_t tick, int countBefore);

// Percent received, truncated; 0 while either count is 0.
int DownloadProgress(int64_t totalBytes, int64_t receivedBytes);
// "%.1f MB".
std::u16string DownloadSizeText(int64_t totalBytes);
// The speed as a refresh shows it: "%d KB/S" up to 1024 KB a second, else "%.2f MB/S".
std::u16string DownloadSpeedText(int64_t bytesPerSecond);

// The link column of a row in the given state.
std::u16string DownloadLinksText(int state);

// The five columns of a new row.
struct DownloadNewRow {
    std::u16string texts[5];
};
DownloadNewRow NewDownloadRow(std::u16string_view name, int64_t totalBytes, int64_t receivedBytes,
                              int64_t bytesPerSecond);

// Columns 1 to 4 as a refresh sets them; a finished row shows the size received, a failed
// one keeps the size it showed.
struct DownloadRowRefresh {
    std::optional<std::u16string> size;
    std::u16string progress;
    std::u16string speed;
    std::u16string links;
};
DownloadRowRefresh RefreshDownloadRow(int state, int64_t totalBytes, int64_t receivedBytes,
                                      int64_t bytesPerSecond);
