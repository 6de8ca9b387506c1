// Stands in for the browser in the updater's end-to-end tests: a window of the browser's
// frame class that notes every WM_CLOSE in the file named by its argument and stays open,
// so that only the forced end takes the process away.
#include <fstream>
#include <string>

#include "dui/controls/paint_manager_ui.h"
#include "dui/core/window_wnd.h"

namespace {

class CFakeFrame : public CWindowWnd {
public:
    explicit CFakeFrame(std::string markFile) : markFile_(std::move(markFile)) {}

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_CLOSE) {
            std::ofstream(markFile_, std::ios::app) << "WM_CLOSE\n";
            return 0;
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

protected:
    std::u16string GetWindowClassName() const override { return u"PelloraExplorerFrame"; }

private:
    std::string markFile_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    CPaintManagerUI::SetInstance(argc, argv);
    CFakeFrame frame(argv[1]);
    frame.Create(nullptr, u"PelloraExplorer", WS_VISIBLE, 0, 0, 0, 200, 100);
    std::ofstream(std::string(argv[1]) + ".ready") << "ready\n";
    frame.ShowModal();
    return 0;
}
