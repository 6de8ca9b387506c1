#pragma once
// The journal of an install (platform/install_transaction.h): what is installed, every
// target in order with what it was before, and how far the install got. A text file of
// lines; names are UTF-8 with blanks, control characters and "%" escaped as "%XX".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/install_transaction.h"

// What a target was before the install.
enum class OldKind { kNone, kDirectory, kOther };

struct InstallStep {
    // A file's source is where its new content lies once prepared: beside the installation
    // (staged on its file system), or in the work area.
    InstallItem item;
    static constexpr std::size_t kImplied = static_cast<std::size_t>(-1);
    OldKind old = OldKind::kNone;
    // The item's index in the list the install was given; kImplied for a parent directory
    // that no item named. Not kept in the journal.
    std::size_t origin = kImplied;
};

struct InstallJournal {
    enum class State {
        kPreparing,   // new files are being put into the work area; nothing else changed
        kCommitting,  // every new file is ready; targets are being replaced
    };
    std::u16string identity;
    State state = State::kPreparing;
    std::vector<InstallStep> steps;
};

std::string FormatJournal(const InstallJournal& journal);
// Empty when the text is not a whole journal, or names a target outside the installation.
std::optional<InstallJournal> ParseJournal(std::string_view text);

// True for a relative name of one or more parts, none of them empty, "." or "..".
bool IsSafeRelativeName(std::u16string_view name);
