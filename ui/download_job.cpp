/*
 * Runs one download record's transfers and records their progress. StartDownload claims the record
 * under its lock and hands a copy of the shared pointer to a detached thread. That thread fetches
 * into a partial file, reports through OnTransferProgress, and then settles files and state under
 * the same lock. StopDownload and DeleteDownloadFile only set flags or cancel the engine, so the
 * files stay the thread's while it runs.
 */
#include "ui/download_job.h"

#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"

namespace {

// Because estimates come roughly every half second, RecordDownloadProgress doubles the bytes
// gained since the last one.
constexpr uint32_t kSpeedPeriodMs = 500;

// Returns 0 to let the transfer go on, or 1 once a stop was asked, which makes the transfer fail
// at this step.
int OnTransferProgress(void* data, double downloadTotal, double downloadNow, double, double) {
    auto* record = static_cast<DownloadInfo*>(data);
    return RecordDownloadProgress(*record, downloadTotal, downloadNow, GetTickCount()) ? 0 : 1;
}

// The thread's body; `record` stays alive through the shared pointer its thread holds.
void RunDownload(DownloadInfo& record) {
    // The client is made on the first run and kept for restarts, with the record as its hook's
    // data.
    if (!record.transfer) {
        record.transfer = std::make_unique<CHttpClient>();
        record.transfer->SetProgressFunction(OnTransferProgress, &record);
    }
    const std::u16string partial = PartialDownloadPath(record.path);
    bool ok = !record.stopRequested &&
              record.transfer->Download(record.url, partial, 0, record.referer, record.cookie);

    // Holding the lock to the end keeps DeleteDownloadFile from interleaving: it either marks the
    // delete before this point, so the renamed target goes below, or it sees running false and
    // deletes the target itself.
    std::lock_guard<std::mutex> guard(record.lock);
    // A stop that came after the last progress report still counts.
    ok = ok && !record.stopRequested && RenameFile(partial, record.path);
    if (!ok) DeleteFile(partial);
    if (record.deleteRequested) DeleteFile(record.path);
    record.state = ok ? DownloadInfo::kFinished : DownloadInfo::kFailed;
    record.running = false;
}

}  // namespace

bool StartDownload(const std::shared_ptr<DownloadInfo>& record) {
    // What the engine saved came from the page; only the page can start it again.
    if (record->engineSaved) return false;
    {
        std::lock_guard<std::mutex> guard(record->lock);
        // Checking and setting running under one lock allows one thread per record. Clearing
        // deleteRequested keeps a delete meant for an earlier run off this run's file.
        if (record->running) return false;
        record->running = true;
        record->deleteRequested = false;
    }
    record->stopRequested = false;
    record->state = DownloadInfo::kStarted;
    record->totalBytes = 0;
    record->receivedBytes = 0;
    record->bytesPerSecond = 0;
    record->speedBytes = 0;
    // The lambda's copy of the shared pointer keeps the record alive until RunDownload returns.
    std::thread([record] { RunDownload(*record); }).detach();
    return true;
}

void StopDownload(DownloadInfo& record) {
    record.stopRequested = true;
    if (record.engineSaved) record.engineSaved->Cancel();
}

void DeleteDownloadFile(DownloadInfo& record) {
    if (record.engineSaved) record.engineSaved->Cancel();
    std::lock_guard<std::mutex> guard(record.lock);
    if (record.running) {
        // The thread owns its files until it ends; it deletes the target then.
        record.stopRequested = true;
        record.deleteRequested = true;
    } else {
        DeleteFile(record.path);
    }
}

bool RecordDownloadProgress(DownloadInfo& record, double totalBytes, double receivedBytes,
                            uint32_t now) {
    record.state = DownloadInfo::kReceiving;
    const auto received = static_cast<int64_t>(receivedBytes);
    record.totalBytes = static_cast<int64_t>(totalBytes);
    record.receivedBytes = received;
    // The unsigned difference stays right when the tick wraps: a speedTick of 4294967000 and a now
    // of 300 give 596. For example, 1,200,000 bytes received against 900,000 at the last estimate
    // gives 600,000 bytes per second.
    if (now - record.speedTick > kSpeedPeriodMs) {
        record.bytesPerSecond = (received - record.speedBytes) * 2;
        record.speedTick = now;
        record.speedBytes = received;
    }
    return !record.stopRequested;
}

void FollowEngineDownload(const std::shared_ptr<DownloadInfo>& record) {
    // The callbacks capture a weak pointer, so they keep no record alive and do nothing once the
    // window has dropped it. The engine reports received before total, so the call passes them in
    // the other order.
    std::weak_ptr<DownloadInfo> weak = record;
    record->engineSaved->onProgress = [weak](int64_t received, int64_t total) {
        if (const auto target = weak.lock()) {
            RecordDownloadProgress(*target, static_cast<double>(total),
                                   static_cast<double>(received), GetTickCount());
        }
    };
    record->engineSaved->onFinished = [weak](bool saved) {
        if (const auto target = weak.lock()) {
            target->state = saved ? DownloadInfo::kFinished : DownloadInfo::kFailed;
        }
    };
    record->engineSaved->SaveTo(record->path);
}

std::u16string PartialDownloadPath(const std::u16string& path) {
    // The process id and an atomic per-run counter make each name distinct: "/d/a.zip" gives
    // "/d/a.zip.<pid>-1.part", and the next run gives "-2".
    static std::atomic<int> serial{0};
    return FormatWide(path.size() + 64, u"%s.%d-%d.part", path, static_cast<int>(getpid()),
                      ++serial);
}
