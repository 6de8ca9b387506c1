#pragma once
// What the update logic shows in the updater window and the state of one run. The window
// implements IUpdateView; the worker thread calls it as well as the user-interface thread.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "updater/package_facts.h"

// One archive item as unpacked.
struct UnzipEntry {
    std::u16string name;    // as stored in the archive; directory items end in "/"
    std::u16string status;  // "解压完成", or the text of a tolerated inflate failure
    bool directory = false;
    uint32_t mode = 0;  // the permission bits the archive gives; 0 when it gives none
};

class IUpdateView {
public:
    virtual ~IUpdateView() = default;
    virtual void SetTip(const std::u16string& text) = 0;
    // A colour as 0xAARRGGBB (alpha 0 counts as opaque).
    virtual void SetTipColor(uint32_t color) = 0;
    virtual void SetStartButtonText(const std::u16string& text) = 0;
    virtual void SetProgress(int percent) = 0;
    // Lines keep the order of the calls, whatever thread makes them.
    virtual void AppendLog(const std::u16string& line) = 0;
    // While set, the installation directory is being written: the window refuses to close,
    // and an exit request waits until it is cleared.
    virtual void SetInstalling(bool installing) = 0;
    // Closes the window, which ends the updater with exit code 0.
    virtual void Close() = 0;
};

struct UpdateSession {
    std::u16string installDir;  // ends in "/"
    std::u16string tempDir;     // ends in "/"
    // host[:port] of the update server; with "https://" before it the check goes over TLS.
    std::u16string serverHost;
    std::u16string currentVersion;
    // Set by the check on the user-interface thread before the worker starts.
    std::u16string downloadUrl;
    PackageFacts package;
    // The whole check, redirects and a server that drips its answer included, ends after this.
    std::chrono::milliseconds checkTimeout{30000};
    // A PEM file of the certificates trusted for https instead of the system's; empty: the
    // system's.
    std::u16string caFile;
    // Written and read by the worker alone.
    std::vector<UnzipEntry> entries;
};
