/*
 * Decides by the target's text and by the file system: addresses go to the desktop's URL handler,
 * executable files start detached with the parameters, and other existing paths open through their
 * file URL. Empty or non-existent targets give false.
 */
#include "dui/desktop/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool ShellOpen(const std::u16string& target, const std::u16string& parameters,
               const std::u16string& directory) {
    QString text = QString::fromStdU16String(target);
    if (text.isEmpty()) return false;
    if (text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("mailto:"))) {
        return QDesktopServices::openUrl(QUrl(text));
    }
    QFileInfo info(text);
    if (!info.exists()) return false;
    // A folder fails isFile, so it is opened rather than run.
    if (info.isFile() && info.isExecutable()) {
        return QProcess::startDetached(
            info.absoluteFilePath(), QProcess::splitCommand(QString::fromStdU16String(parameters)),
            QString::fromStdU16String(directory));
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
