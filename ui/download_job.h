#pragma once
// One download's transfer, on a thread of its own per run. The thread writes only its own
// record and keeps it alive until it has ended; it writes into a partial file beside the
// target and puts it in the target's place only once the whole transfer succeeded, so a
// failed or stopped download never touches what was at the target.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/download_info.h"

// Starts a run of the record from zero; false (and nothing happens) while a run is still going,
// and for what the engine saves.
bool StartDownload(const std::shared_ptr<DownloadInfo>& record);

// UI thread. What the engine saves itself goes to the record's path; its progress and end
// show in the record as a run of ours would.
void FollowEngineDownload(const std::shared_ptr<DownloadInfo>& record);

// The running transfer fails at its next step; a stop before the transfer began holds too.
void StopDownload(DownloadInfo& record);

// Stops a running download and deletes the file at the record's path: at once when no thread
// runs, otherwise when the thread ends.
void DeleteDownloadFile(DownloadInfo& record);

// A progress report of the transfer at tick `now`: stores the counts and, more than 500 ms
// after the last estimate, the speed. False when the transfer must stop.
bool RecordDownloadProgress(DownloadInfo& record, double totalBytes, double receivedBytes,
                            uint32_t now);

// Where a run writes until it has succeeded: beside the target, unique to the run.
std::u16string PartialDownloadPath(const std::u16string& path);
