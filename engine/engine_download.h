#pragma once
// A download the engine saves itself: what the program's own client cannot fetch again (a
// blob: or data: address, the answer to a form the page posted). The engine starts writing at
// once, beside nothing of the user's; the file reaches the chosen path only when complete.
// UI thread only.
#include <cstdint>
#include <functional>
#include <string>

class EngineDownload {
public:
    virtual ~EngineDownload() = default;

    // Where the finished file goes (replacing what is there); it moves there as soon as both
    // the path is known and the transfer is complete.
    virtual void SaveTo(const std::u16string& path) = 0;
    // Stops the transfer and leaves no file; also when it has finished but not moved yet.
    virtual void Cancel() = 0;

    // Bytes so far and in all (0 while unknown), as they come.
    std::function<void(int64_t received, int64_t total)> onProgress;
    // Once: true when the file is at its path, false when it failed or was cancelled.
    std::function<void(bool saved)> onFinished;
};
