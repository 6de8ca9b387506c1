#pragma once
// EngineDownload over the engine's own download: accepted at once into a file of the temporary
// folder, moved to the user's path when both are ready. Dropping it before then cancels the
// download and leaves no file.
#include <QObject>
#include <QPointer>
#include <QString>

#include "engine/engine_download.h"

class QWebEngineDownloadRequest;

class SavedDownload : public QObject, public EngineDownload {
public:
    // Accepts the request into the temporary folder.
    explicit SavedDownload(QWebEngineDownloadRequest* request);
    ~SavedDownload() override;

    void SaveTo(const std::u16string& path) override;
    void Cancel() override;

private:
    void OnStateChanged();
    void Finish(bool saved);
    QString TemporaryPath() const;

    QPointer<QWebEngineDownloadRequest> request_;
    QString target_;
    bool complete_ = false;
    bool finished_ = false;
};
