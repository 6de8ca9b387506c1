#pragma once
// One download of the download window. Records are created and dropped by the window on the
// UI thread; the download thread holds its record (std::shared_ptr) until it has ended, so a
// record never moves while its thread works on it and outlives a delete until then.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/engine_download.h"
#include "service/http_client.h"

struct DownloadInfo {
    enum State { kStarted = 0, kReceiving = 1, kFinished = 2, kFailed = 3 };

    // Set on the UI thread before the first thread starts; read-only afterwards.
    std::u16string key;  // also the user data of the download's list row
    std::u16string url;
    std::u16string path;
    std::u16string name;
    std::u16string referer;  // the page that started it
    std::u16string cookie;   // the page's cookies for the URL, as a Cookie header's value
    // Set when the engine saves it itself (UI thread only); then no thread of ours runs.
    std::shared_ptr<EngineDownload> engineSaved;

    // Written by the download thread, read by the UI thread's refresh.
    std::atomic<int64_t> totalBytes{0};
    std::atomic<int64_t> receivedBytes{0};
    std::atomic<int64_t> bytesPerSecond{0};
    std::atomic<int> state{kStarted};

    // The download thread's own, reset by a restart while no thread runs.
    uint32_t speedTick = 0;
    int64_t speedBytes = 0;
    std::unique_ptr<CHttpClient> transfer;

    // Set by the UI thread at any time; the transfer fails at its next step.
    std::atomic<bool> stopRequested{false};

    // Guards the two flags below and the moment the thread settles its files.
    std::mutex lock;
    bool running = false;
    // The file at `path` goes when the running thread ends.
    bool deleteRequested = false;
};
