/*
 * Fills a DesktopActions with the toolkit's message box, clipboard and shell opener; each message
 * box is owned by whichever window is in front.
 */
#include "ui/engine_desktop.h"

#include "dui/core/window_api.h"
#include "dui/desktop/clipboard.h"
#include "dui/desktop/message_box.h"
#include "dui/desktop/shell_open.h"

DesktopActions BrowserDesktopActions() {
    DesktopActions desktop;
    desktop.showMessage = [](const std::u16string& text, const std::u16string& caption) {
        MessageBox(GetForegroundWindow(), text, caption, MB_OK);
    };
    desktop.copyText = &SetClipboardText;
    desktop.openExternally = [](const std::u16string& url) { ShellOpen(url); };
    desktop.confirm = [](const std::u16string& question) {
        // Only the Yes button gives true; No or a closed box gives false.
        return MessageBox(GetForegroundWindow(), question, u"Pellora浏览器", MB_YESNO) == IDYES;
    };
    return desktop;
}
