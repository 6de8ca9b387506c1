/*
 * Shows Qt's own save dialog, parented to the owner's widget when the owner is a window of this
 * process. The dialog has one name filter, a start folder and a pre-filled name, and the first
 * chosen path is returned.
 */
#include "dui/desktop/save_file_dialog.h"

#include <QDir>
#include <QFileDialog>

#include "dui/core/internal/window_table.h"
#include "dui/core/window_wnd.h"

std::u16string PrefilledFileName(const SaveFileRequest& request) {
    if (request.bufferSize == 0) return std::u16string();
    // substr clamps to the string's length: with the default 260 a name is cut to at most 259
    // units, and a buffer size of 0 pre-fills nothing.
    return request.fileName.substr(0, request.bufferSize - 1);
}

std::u16string GetSaveFileName(const SaveFileRequest& request) {
    QWidget* parent = nullptr;
    dui::WindowEntry entry;
    if (request.owner && dui::WindowTable::Find(request.owner, &entry) && entry.window) {
        parent = entry.window->GetWidget();
    }
    QFileDialog dialog(parent, QString::fromStdU16String(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog looks and behaves the same on every desktop and under a bare X server.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // There is no overwrite prompt, so choosing an existing file returns it as it is.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QString pattern = QString::fromStdU16String(request.filterPattern);
    // "*.*" means every file here, also those without a dot.
    if (pattern.isEmpty() || pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    // Shown as "name (pattern)"; for example, a filterPattern of "*.txt" lists only those files.
    dialog.setNameFilter(
        QStringLiteral("%1 (%2)").arg(QString::fromStdU16String(request.filterName), pattern));
    dialog.setDirectory(request.initialDirectory.empty()
                            ? QDir::homePath()
                            : QString::fromStdU16String(request.initialDirectory));
    dialog.selectFile(QString::fromStdU16String(PrefilledFileName(request)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::u16string();
    }
    return dialog.selectedFiles().front().toStdU16String();
}
