#pragma once
// The save-file dialog.
#include <string>

#include "dui/core/win_types.h"

struct SaveFileRequest {
    HWND owner = nullptr;
    std::u16string title;
    std::u16string filterName;     // e.g. "所有文件"
    std::u16string filterPattern;  // e.g. "*.*", which means every file
    std::u16string fileName;       // pre-filled; cut to fit the buffer
    std::u16string initialDirectory;
    size_t bufferSize = 260;  // UTF-16 units, terminator included
};

// The file name as pre-filled: cut to bufferSize - 1 units.
std::u16string PrefilledFileName(const SaveFileRequest& request);
// The chosen full path; empty when the user cancelled. An existing file may be chosen; the
// caller decides what to do with it.
std::u16string GetSaveFileName(const SaveFileRequest& request);
