// Update: asks the update server for a newer Pellora Explorer and installs it.
// Command line: ver=<version>&auto=1 (both optional).
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "dui/controls/paint_manager_ui.h"
#include "updater/window/update_wnd.h"
#include "updater/window/updater_skin.h"

int main(int argc, char** argv) {
    CPaintManagerUI::SetInstance(argc, argv);
    LoadUpdaterSkin();

    UpdateWndSetup setup = UpdateWndSetupForThisProcess(argc, argv);
    // The key the build was given; packages must be signed with it unless it is empty.
    setup.actions.packageKey = PELLORA_UPDATE_PUBLIC_KEY;
    // The window lives until the process ends.
    auto* window = new CUpdateWnd(std::move(setup));
    window->Create(nullptr, u"软件更新 - Pellora浏览器", 0x10CF0000, 0x100);
    window->CenterWindow();
    window->ShowModal();
    // A worker that is still running ends with the process.
    std::fflush(nullptr);
    _exit(0);
}
