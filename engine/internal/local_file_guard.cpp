/*
 * For pages opened from local files, refuses the requests for local files whose content the page
 * could read back. Every other request passes.
 */
#include "engine/internal/local_file_guard.h"

namespace {

bool IsLocal(const QUrl& url) { return url.scheme() == QLatin1String("file"); }

}  // namespace

bool LocalPageMayLoad(QWebEngineUrlRequestInfo::ResourceType type) {
    switch (type) {
        case QWebEngineUrlRequestInfo::ResourceTypeXhr:
        case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeObject:
        case QWebEngineUrlRequestInfo::ResourceTypeSubResource:
        case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        case QWebEngineUrlRequestInfo::ResourceTypeUnknown:
            // ResourceTypeUnknown is refused along with the readable kinds; any type not listed
            // here loads.
            return false;
        default:
            return true;
    }
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    // Both the requested URL and the requesting origin must be file: URLs. A web page asking for a
    // local file, or a local page loading a web resource, is left to the engine.
    if (IsLocal(info.requestUrl()) && IsLocal(info.initiator()) &&
        !LocalPageMayLoad(info.resourceType())) {
        info.block(true);
    }
}
