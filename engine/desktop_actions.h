#pragma once
// What the engine asks of the desktop, handed to InitCef by the program: the engine itself
// shows no dialog and touches neither the clipboard nor the desktop's opener. Each action runs
// on the UI thread.
#include <functional>
#include <string>

#include "engine/cef_v8_handler_ex.h"

struct DesktopActions {
    // What page scripts hand to app.jsInvokeCPlusPlus.
    ScriptMessageBox showMessage;
    // The context menu's "copy link address"; an empty text leaves the clipboard empty.
    std::function<void(const std::u16string& text)> copyText;
    // An address whose scheme the engine does not know.
    std::function<void(const std::u16string& url)> openExternally;
    // Asks the user a yes-or-no question; true for yes. Without it every question is answered
    // no.
    std::function<bool(const std::u16string& question)> confirm;
};
