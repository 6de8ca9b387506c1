#pragma once
// Keeps a page opened from a local file from reading other local files: the engine's one switch
// for local files would either let such a page read any file (and send it on through a picture
// address) or keep it from showing its own pictures. Requests a local page makes for other
// local files through script (fetch, XMLHttpRequest) or as frames and plugins, whose content
// the page could read, are refused; pictures, style sheets, scripts and fonts load.
#include <QWebEngineUrlRequestInterceptor>

class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

// Whether a local page may load the local resource of this type.
bool LocalPageMayLoad(QWebEngineUrlRequestInfo::ResourceType type);
