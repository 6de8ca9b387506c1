// Pictures of the real download window with a finished, a running and a failed row, each
// fetched from a server on 127.0.0.1. Run under a display (scripts/download_screenshots.sh):
//   DownloadWndShots <output folder>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/resources/resource_manager.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/ui/download_server.h"
#include "ui/download_job.h"
#include "ui/download_wnd.h"

namespace {

// Reads the progress column (index 2) of a list row, or an empty text while the list has fewer
// rows, so polling can start before the row exists.
std::u16string Progress(CDownloadWnd& window, int row) {
    auto* list = static_cast<CListUI*>(window.GetPaintManager().FindControl(u"list_download"));
    if (list->GetCount() <= row) return u"";
    return static_cast<CListTextElementUI*>(list->GetItemAt(row))->GetText(2);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 is kept for a missing argument, apart from 1 for a failed run.
    if (argc < 2) {
        std::fprintf(stderr, "usage: DownloadWndShots <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CPaintManagerUI::SetInstance(argc, argv);
    LoadSkinResource(103);

    DownloadServer server;
    TempDir dir;
    DownloadDialogs dialogs;
    // Each save goes into the temporary folder under its suggested name, with no dialog shown.
    dialogs.askSavePath = [&dir](const SaveFileRequest& request) {
        return dir.wide() + request.fileName;
    };
    CDownloadWnd window(dialogs);
    window.Create(nullptr, u"Pellora浏览器 - 下载管理", 0, 0);

    window.AddDownload(server.WideUrl("/files/商品主图素材包.zip?size=13000000"),
                       u"商品主图素材包.zip");
    // The gate closes only after the first download is queued and before the slow one. This keeps
    // the /slow row running while the picture is taken.
    server.CloseGate();
    window.AddDownload(server.WideUrl("/slow?size=90000000"), u"推广数据报表_1212.xlsx");
    window.AddDownload(server.WideUrl("/missing"), u"优惠券海报_双十二.png");
    window.ShowDownloadWindow();
    // Ready means: row 0 finished, row 2 failed, and row 1 showing a percent other than 0%. A
    // timeout is only reported, and the picture is still saved.
    const bool ready = WaitUntil([&] {
        return Progress(window, 0) == u"完成" && Progress(window, 2) == u"失败" &&
               Progress(window, 1).find(u'%') != std::u16string::npos &&
               Progress(window, 1) != u"0%";
    });
    // A refresh or two, so that the running row shows a speed.
    RunEventsFor(1200);

    const QPixmap shot = window.GetWidget()->grab();
    // The canvas is 48 pixels larger in each direction and the shot is drawn at 24,24, leaving a
    // 24-pixel border of the fill colour on every side.
    QPixmap canvas(shot.width() + 48, shot.height() + 48);
    canvas.fill(QColor(0xE6, 0xEA, 0xF0));
    QPainter painter(&canvas);
    painter.drawPixmap(24, 24, shot);
    painter.end();
    const QString file = out + QStringLiteral("/download_wnd_rows.png");
    const bool saved = canvas.save(file);
    std::printf("%s %s%s\n", saved ? "wrote" : "could not write", qPrintable(file),
                ready ? "" : " (the rows did not reach their states)");
    // Before returning, the gate is opened and every download stopped. Then the wait runs until
    // the slow row shows the failed text, so no transfer is still running when main ends.
    server.OpenGate();
    for (const auto& record : window.Downloads()) StopDownload(*record);
    WaitUntil([&] { return Progress(window, 1) == u"失败"; });
    // Exits with 0 only when the file was written and the rows reached their states.
    return saved && ready ? 0 : 1;
}
