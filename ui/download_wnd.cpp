/*
 * Keeps the download window: a list of shared records, each shown as one row whose user data is
 * the record's key. AddDownload asks for a save path, resolving a redirect on a worker thread
 * first when no name is known, then records the download and starts it or follows the engine. A
 * 500 ms timer copies each record's atomic counts into its row, and the link cells turn clicks
 * into stop, restart, open or delete. Closing only hides the window, so the records and their
 * threads go on.
 */
#include "ui/download_wnd.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/core/window_api.h"
#include "dui/desktop/shell_open.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/download_job.h"
#include "ui/download_texts.h"

CDownloadWnd* g_pDownloadWnd = nullptr;

namespace {

constexpr UINT kIconResource = 101;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 500;
constexpr size_t kReservedDownloads = 1000;
constexpr int kRowHeight = 50;
// How long the program's end waits for stopped transfers to remove their partial files.
constexpr std::chrono::seconds kStopWaitLimit{5};

// Only a cell whose text differs is set again on each refresh.
void SetTextIfChanged(CListTextElementUI& row, int column, const std::u16string& text) {
    if (row.GetText(column) != text) row.SetText(column, text);
}

}  // namespace

CDownloadWnd::CDownloadWnd(DownloadDialogs dialogs) : m_dialogs(std::move(dialogs)) {
    // Records made before InitWindow get their rows there, because AddRow does nothing while there
    // is no list.
    m_downloads.reserve(kReservedDownloads);
}

// Running downloads keep their records; only the window's references go.
CDownloadWnd::~CDownloadWnd() = default;

std::u16string CDownloadWnd::GetWindowClassName() const { return u"PelloraExplorer Download"; }

std::u16string CDownloadWnd::GetSkinFile() { return u"download_wnd.xml"; }

void CDownloadWnd::InitWindow() {
    SetIcon(kIconResource);
    m_pList = dynamic_cast<CListUI*>(m_pm.FindControl(u"list_download"));
    if (m_pList) m_pList->RemoveAll();
    // Rebuilds a row for every record the window already holds.
    for (const auto& record : m_downloads) AddRow(*record);
    ::SetTimer(m_hWnd, kRefreshTimer, kRefreshMs);
}

LRESULT CDownloadWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    if (uMsg == WM_TIMER && wParam == kRefreshTimer) {
        RefreshRows();
        bHandled = true;
    } else if (uMsg == WM_CLOSE) {
        // Esc and every other close request: the window stays for the next download.
        ShowWindow(false, false);
        bHandled = true;
    } else {
        bHandled = false;
    }
    return 0;
}

void CDownloadWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender && msg.pSender->GetName() == u"closebtn") {
        ShowWindow(false, false);
        return;
    }
    if (msg.sType == DUI_MSGTYPE_LINK && msg.pSender) {
        auto* row = static_cast<CListTextElementUI*>(msg.pSender->GetInterface(u"ListTextElement"));
        if (row && row->GetOwner() && row->GetOwner()->GetName() == u"list_download") {
            const std::u16string* action = row->GetLinkContent(static_cast<int>(msg.wParam));
            OnLink(*row, action ? *action : std::u16string());
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

void CDownloadWnd::AddDownload(std::u16string url, std::u16string suggestedName) {
    DownloadRequest request;
    request.url = std::move(url);
    request.suggestedName = std::move(suggestedName);
    AddDownload(std::move(request));
}

void CDownloadWnd::AddDownload(DownloadRequest request) {
    // A known name, or a download the engine saves itself, goes straight to the dialog. Otherwise
    // the final address after any redirect names the file: "…/get?id=1" redirecting to
    // "…/files/r.pdf" suggests "r.pdf".
    if (!request.suggestedName.empty() || request.engineSaved) {
        AskAndStart(std::move(request));
        return;
    }
    // A slow server must not hold the window while its redirect is asked for. The answer runs
    // only while the window exists, and with it this object.
    std::thread([this, window = m_hWnd, request = std::move(request)]() mutable {
        std::u16string location;
        CHttpClient().QueryLocation(request.url, request.referer, location);
        if (!location.empty()) request.url = location;
        request.suggestedName = DownloadFileName(request.url);
        // The request is moved into a shared pointer so that the posted task can be copied.
        auto pending = std::make_shared<DownloadRequest>(std::move(request));
        PostTask(window, [this, pending] { AskAndStart(std::move(*pending)); });
    }).detach();
}

void CDownloadWnd::AskAndStart(DownloadRequest request) {
    SaveFileRequest dialog;
    dialog.title = u"保存文件";
    dialog.filterName = u"所有文件";
    dialog.filterPattern = u"*.*";
    dialog.fileName =
        request.suggestedName.empty() ? DownloadFileName(request.url) : request.suggestedName;
    const std::u16string path = m_dialogs.askSavePath(dialog);
    if (path.empty()) {
        // A cancelled dialog also cancels the engine's download, so the engine does not keep
        // saving it.
        if (request.engineSaved) request.engineSaved->Cancel();
        return;
    }

    ShowWindow(true, true);
    auto record = std::make_shared<DownloadInfo>();
    // The key joins the URL's hash, the tick and the number of records so far. It becomes the
    // row's user data, which OnLink and FindRow look records up by.
    record->key = DownloadKey(request.url, GetTickCount(), static_cast<int>(m_downloads.size()));
    record->url = request.url;
    record->path = path;
    record->name = DownloadFileName(path);
    record->referer = std::move(request.referer);
    record->cookie = std::move(request.cookie);
    record->engineSaved = std::move(request.engineSaved);
    m_downloads.push_back(record);
    // The row exists before the transfer starts, so the first refresh finds it.
    AddRow(*record);
    if (record->engineSaved) {
        FollowEngineDownload(record);
    } else {
        StartDownload(record);
    }
}

int CDownloadWnd::RunningCount() const {
    int running = 0;
    for (const auto& record : m_downloads) {
        // kStarted and kReceiving count as running; kFinished and kFailed do not.
        const int state = record->state;
        if (state == DownloadInfo::kStarted || state == DownloadInfo::kReceiving) ++running;
    }
    return running;
}

void CDownloadWnd::StopAll() {
    for (const auto& record : m_downloads) StopDownload(*record);
    // One deadline covers all the records together: once five seconds have passed, the remaining
    // ones are no longer waited for. Each running record is polled every 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + kStopWaitLimit;
    for (const auto& record : m_downloads) {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(record->lock);
                if (!record->running) break;
            }
            if (std::chrono::steady_clock::now() > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void CDownloadWnd::ShowDownloadWindow() {
    CenterWindow();
    ShowWindow(true, true);
}

std::shared_ptr<DownloadInfo> CDownloadWnd::FindDownload(const std::u16string& key) const {
    for (const auto& record : m_downloads) {
        if (record->key == key) return record;
    }
    return nullptr;
}

void CDownloadWnd::AddRow(const DownloadInfo& record) {
    if (!m_pList) return;
    auto* row = new CListTextElementUI;
    row->SetFixedHeight(kRowHeight);
    row->SetUserData(record.key);
    m_pList->Add(row);
    const DownloadNewRow texts =
        NewDownloadRow(record.name, record.totalBytes, record.receivedBytes, record.bytesPerSecond);
    for (int column = 0; column < 5; ++column) row->SetText(column, texts.texts[column]);
}

CListTextElementUI* CDownloadWnd::FindRow(const std::u16string& key, size_t hint) const {
    // Rows are added and removed with their records, so the row at the record's own index
    // is the one; the search covers a list someone else changed.
    auto rowAt = [this](int index) {
        return static_cast<CListTextElementUI*>(
            m_pList->GetItemAt(index)->GetInterface(u"ListTextElement"));
    };
    const int count = m_pList->GetCount();
    // For example, the fifth record is looked for at row index 4 first, and the scan over all rows
    // runs only when that row holds another key.
    if (static_cast<int>(hint) < count) {
        CListTextElementUI* row = rowAt(static_cast<int>(hint));
        if (row && row->GetUserData() == key) return row;
    }
    for (int i = 0; i < count; ++i) {
        CListTextElementUI* row = rowAt(i);
        if (row && row->GetUserData() == key) return row;
    }
    return nullptr;
}

void CDownloadWnd::RefreshRows() {
    if (!m_pList) return;
    for (size_t i = 0; i < m_downloads.size(); ++i) {
        const DownloadInfo& record = *m_downloads[i];
        CListTextElementUI* row = FindRow(record.key, i);
        if (!row) continue;
        const DownloadRowRefresh texts = RefreshDownloadRow(
            record.state, record.totalBytes, record.receivedBytes, record.bytesPerSecond);
        if (texts.size) SetTextIfChanged(*row, 1, *texts.size);
        SetTextIfChanged(*row, 2, texts.progress);
        SetTextIfChanged(*row, 3, texts.speed);
        SetTextIfChanged(*row, 4, texts.links);
    }
    // The list is updated once after all rows have changed.
    m_pList->NeedUpdate();
}

void CDownloadWnd::OnLink(CListTextElementUI& row, const std::u16string& action) {
    const std::shared_ptr<DownloadInfo> record = FindDownload(row.GetUserData());
    // A row whose record has already been erased from the window lands here.
    if (!record) {
        m_dialogs.messageBox(u"获取下载信息失败", u"错误", MB_OK);
        return;
    }
    if (action == u"stopdown") {
        StopDownload(*record);
    } else if (action == u"down_again") {
        // StartDownload declines while a run is still going and for engine-saved downloads, so
        // those links do nothing then.
        StartDownload(record);
    } else if (action == u"openfile") {
        m_dialogs.open(record->path);
    } else if (action == u"opendir") {
        m_dialogs.open(DownloadFolder(record->path));
    } else if (action == u"delfile") {
        const std::u16string question =
            FormatWide(record->name.size() + 64, u"确定删除文件“%s”吗？", row.GetText(0));
        if (m_dialogs.messageBox(question, u"提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        // Erasing the record drops only the window's reference, and a running thread keeps its own
        // until it ends. The row goes too, so rows and records keep the same indices that
        // FindRow's hint relies on.
        DeleteDownloadFile(*record);
        m_downloads.erase(std::remove(m_downloads.begin(), m_downloads.end(), record),
                          m_downloads.end());
        m_pList->Remove(&row);
    }
}
