#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "engine/cef_browser.h"
#include "engine/cef_client_handler.h"
#include "engine/internal/browser_page.h"
#include "engine/internal/engine_context.h"
#include "engine/internal/local_file_guard.h"

namespace {

QWebEngineProfile* g_profile = nullptr;

void InstallPageScripts(QWebEngineProfile& profile) {
    Engine().app->OnWebKitInitialized();
    QWebEngineScript script;
    script.setName(QStringLiteral("v8/app"));
    script.setSourceCode(PageBridgeScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    profile.scripts()->insert(script);
}

void RouteDownload(QWebEngineDownloadRequest* download) {
    // The program saves downloads itself; the engine's own never starts.
    download->cancel();
    auto* page = dynamic_cast<BrowserPage*>(download->page());
    const auto browser = page ? page->browser() : nullptr;
    if (!browser) return;
    browser->GetClient()->OnBeforeDownload(*browser, download->url().toString().toStdU16String(),
                                           download->suggestedFileName().toStdU16String());
}

}  // namespace

QWebEngineProfile* EngineProfile() {
    if (g_profile) return g_profile;
    const CefSettings& settings = Engine().settings;
    const QString storage = QString::fromStdU16String(settings.cache_path);
    g_profile = new QWebEngineProfile(QStringLiteral("PelloraExplorer"));
    g_profile->setPersistentStoragePath(storage);
    g_profile->setCachePath(storage);
    g_profile->setHttpAcceptLanguage(QString::fromStdU16String(settings.locale));
    InstallPageScripts(*g_profile);
    g_profile->setUrlRequestInterceptor(new LocalFileGuard(g_profile));
    QObject::connect(g_profile, &QWebEngineProfile::downloadRequested, g_profile, &RouteDownload);
    return g_profile;
}

void ReleaseEngineProfile() {
    delete g_profile;
    g_profile = nullptr;
}
