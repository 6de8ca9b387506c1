/*
 * Lets the engine save a download into a uniquely named file in the temporary folder, then moves
 * that file to the user's path. The move happens once both the download has completed and the path
 * is known, whichever comes second. complete_ records the first event, target_ the second, and
 * finished_ ensures the outcome is reported through onFinished only once. Progress is passed on
 * through onProgress while the request lives.
 */
#include "engine/internal/saved_download.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QWebEngineDownloadRequest>
#include <filesystem>
#include <system_error>

namespace {

// A rename within one file system, a copy across two; the copy is removed when it fails.
bool MoveFile(const QString& from, const QString& to) {
    std::error_code error;
    const std::filesystem::path source = from.toStdString();
    const std::filesystem::path target = to.toStdString();
    // A rename fails when source and target are on different file systems; the copy then takes its
    // place and overwrites any existing target.
    std::filesystem::rename(source, target, error);
    if (!error) return true;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
        std::filesystem::remove(target, error);
        return false;
    }
    // If the source cannot be removed after a successful copy, the result is still true.
    std::filesystem::remove(source, error);
    return true;
}

}  // namespace

SavedDownload::SavedDownload(QWebEngineDownloadRequest* request) : request_(request) {
    // The directory and name must be set before accept, which starts writing to that path. The
    // random UUID keeps concurrent downloads in separate files.
    request->setDownloadDirectory(QDir::tempPath());
    request->setDownloadFileName(
        QStringLiteral("pellora-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128)));
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this] {
        if (onProgress && request_) onProgress(request_->receivedBytes(), request_->totalBytes());
    });
    connect(request, &QWebEngineDownloadRequest::stateChanged, this,
            &SavedDownload::OnStateChanged);
    request->accept();
}

SavedDownload::~SavedDownload() {
    // Dropping an unfinished download cancels it, and that cancel also reports failure through
    // onFinished.
    if (!finished_) Cancel();
}

QString SavedDownload::TemporaryPath() const {
    return request_ ? QDir(request_->downloadDirectory()).filePath(request_->downloadFileName())
                    : QString();
}

void SavedDownload::SaveTo(const std::u16string& path) {
    target_ = QString::fromStdU16String(path);
    // Before completion only the path is stored, and OnStateChanged does the move when the
    // download completes.
    if (complete_ && !finished_) Finish(MoveFile(TemporaryPath(), target_));
}

void SavedDownload::Cancel() {
    if (finished_) return;
    if (request_) {
        // A completed download's file stays in the temporary folder until it is moved, so it is
        // deleted here before the request is cancelled.
        if (complete_) QFile::remove(TemporaryPath());
        request_->cancel();
    }
    Finish(false);
}

void SavedDownload::OnStateChanged() {
    // The QPointer turns null once the engine deletes the request. Once the download has finished,
    // nothing may report again.
    if (!request_ || finished_) return;
    switch (request_->state()) {
        case QWebEngineDownloadRequest::DownloadCompleted:
            complete_ = true;
            if (!target_.isEmpty()) Finish(MoveFile(TemporaryPath(), target_));
            break;
        case QWebEngineDownloadRequest::DownloadCancelled:
        case QWebEngineDownloadRequest::DownloadInterrupted:
            Finish(false);
            break;
        default:
            break;
    }
}

void SavedDownload::Finish(bool saved) {
    // The flag is set before the callback, so a callback that calls Cancel or SaveTo does nothing.
    finished_ = true;
    if (onFinished) onFinished(saved);
}
