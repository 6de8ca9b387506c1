#pragma once
// The download window: every download since the program started, with size, progress and
// speed refreshed twice a second, and per-row links to stop, restart, open, open the folder
// and delete. One per process, created hidden by the frame; closing it only hides it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dui/builder/window_impl_base.h"
#include "dui/desktop/shell_open.h"
#include "engine/engine_messages.h"
#include "ui/download_info.h"
#include "ui/user_dialogs.h"

class CListUI;
class CListTextElementUI;

// What the window asks the user and the desktop.
struct DownloadDialogs : UserDialogs {
    std::function<bool(const std::u16string& target)> open = [](const std::u16string& target) {
        return ShellOpen(target);
    };
};

class CDownloadWnd : public WindowImplBase {
public:
    explicit CDownloadWnd(DownloadDialogs dialogs = DownloadDialogs());
    ~CDownloadWnd() override;

    // UI thread. Asks where to save (after resolving a redirect when the engine suggested no
    // name, on a thread of its own), shows the window and starts the download, with the page's
    // cookies and the page as referer; what the engine saves itself goes where the user
    // says. A cancelled dialog adds nothing (and cancels what the engine saves).
    void AddDownload(DownloadRequest request);
    // A download of the address without page, cookies or engine.
    void AddDownload(std::u16string url, std::u16string suggestedName);
    // Downloads still transferring.
    int RunningCount() const;
    // Stops every download and waits (a few seconds at most) until their partial files are
    // gone; for the program's end.
    void StopAll();
    // Centred, shown and focused.
    void ShowDownloadWindow();

    // The record with the key; null when there is none.
    std::shared_ptr<DownloadInfo> FindDownload(const std::u16string& key) const;
    // The records in the order they were added.
    const std::vector<std::shared_ptr<DownloadInfo>>& Downloads() const { return m_downloads; }

    void Notify(TNotifyUI& msg) override;

protected:
    std::u16string GetWindowClassName() const override;
    std::u16string GetSkinFile() override;
    void InitWindow() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    // The dialog and the start, once the name is known.
    void AskAndStart(DownloadRequest request);
    void AddRow(const DownloadInfo& record);
    CListTextElementUI* FindRow(const std::u16string& key, size_t hint) const;
    void RefreshRows();
    void OnLink(CListTextElementUI& row, const std::u16string& action);

    DownloadDialogs m_dialogs;
    CListUI* m_pList = nullptr;
    // Each record on the heap of its own: the vector may grow and shrink around a running one.
    std::vector<std::shared_ptr<DownloadInfo>> m_downloads;
};

// The one download window of the process, created by the frame.
extern CDownloadWnd* g_pDownloadWnd;
