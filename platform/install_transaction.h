#pragma once
// Replacing files and directories of an installation so that no crash leaves a mix of old
// and new. Every new file first goes, complete and flushed, into a hidden work area inside
// the installation ("<installation>/.pellora-update/"); a journal written there before the
// first change lists every target; then each target is renamed into place, the old item kept
// beside the journal until the end. Whatever ends the process, the next start of either
// program finishes the install from the work area (RecoverInterruptedInstall), or, when that
// cannot be done, puts the old items back. One install or recovery runs at a time per
// installation: both hold a lock on the installation directory while they work.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

// The work area's name inside the installation; no package item may use it.
extern const char16_t kInstallWorkArea[];

// One item to install.
struct InstallItem {
    std::u16string name;  // relative to the installation, "/" between parts, no "/" at the end
    bool directory = false;
    // A file: where its complete new content lies (any file system); it is moved or copied.
    std::u16string source;
    // The mode the package gives; 0 when it gives none. A directory that exists keeps its
    // mode; a file without one keeps the mode of the file it replaces, and a new one gets
    // 0755 when it is a program (an ELF file or a "#!" script), else 0644.
    mode_t mode = 0;
};

// One step of the install: an item with what its target was before (install_transaction.cpp).
struct InstallStep;

class CInstallTransaction {
public:
    // `identity` names the install in the journal and in the recovery's log line.
    CInstallTransaction(std::u16string installDir, std::u16string identity);
    // Removes a work area that was prepared but not committed.
    ~CInstallTransaction();
    CInstallTransaction(const CInstallTransaction&) = delete;
    CInstallTransaction& operator=(const CInstallTransaction&) = delete;

    // Takes the installation's lock and moves every new file into the work area (renamed
    // where it lies on the installation's file system, copied otherwise), with its final
    // mode, and flushes them. Parent directories that no item names are added. Nothing the
    // installation holds is changed. False with `error` set (a Chinese line for the log).
    bool Prepare(const std::vector<InstallItem>& items, std::u16string* error);

    // Writes the journal, then puts each item in place in the order given, parents first;
    // `onItem` hears of each of the caller's items once it is in place, by its index in the
    // list given to Prepare. On any failure it
    // puts every old item back and returns false with `error` set. After success the work
    // area and the old items are gone.
    bool Commit(const std::function<void(std::size_t item)>& onItem, std::u16string* error);

private:
    std::u16string installDir_;
    std::u16string identity_;
    CFileDescriptor lock_;
    std::vector<InstallStep> steps_;
    bool prepared_ = false;
};

struct RecoveryReport {
    enum class Result {
        kNothing,     // no interrupted install
        kFinished,    // the interrupted install was completed
        kRolledBack,  // the old items are back
        kBusy,        // another process is installing right now
        kFailed,      // neither worked; the journal stays for the next start
    };
    Result result = Result::kNothing;
    // The log line that says what was done; empty for kNothing and kBusy.
    std::u16string line;
};

// At the start of either program: finishes or undoes an install that the end of its
// process interrupted, and removes a work area that was left without a journal.
RecoveryReport RecoverInterruptedInstall(const std::u16string& installDir);
