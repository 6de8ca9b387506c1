#pragma once
// What a window asks the user: where to save, and what a message box answers. The program keeps
// the real ones; tests answer for the user.
#include <functional>
#include <string>

#include "dui/core/win_types.h"
#include "dui/desktop/message_box.h"
#include "dui/desktop/save_file_dialog.h"

struct UserDialogs {
    // The chosen path; empty when the user cancelled.
    std::function<std::u16string(const SaveFileRequest&)> askSavePath = GetSaveFileName;
    std::function<int(const std::u16string& text, const std::u16string& caption, UINT flags)>
        messageBox = [](const std::u16string& text, const std::u16string& caption, UINT flags) {
            return MessageBox(nullptr, text, caption, flags);
        };
};
