#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

// Called with a percentage whenever it has grown by at least the step, and at 100.
using ProgressSink = std::function<void(int percent)>;

// Streams the URL (http or https, redirects followed) into a new file. False when
// nothing could be fetched, the server answered with an error status (no file is made
// then), the file cannot be created, or the transfer or a write broke off. An https URL
// is fetched only from a server whose certificate is trusted and names its host, and is
// not redirected to plain http; `caFile` (PEM) replaces the system's trusted certificates
// when it is not empty. The download fails as soon as the server announces, or sends, more
// than `limit` bytes.
bool DownloadFile(std::u16string_view url, std::u16string_view filePath, int step,
                  const ProgressSink& onProgress, std::u16string_view caFile = {},
                  uint64_t limit = UINT64_MAX);
