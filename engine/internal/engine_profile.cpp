/*
 * Builds, on first use, the one web profile that every page shares, and hands that profile's
 * downloads to the browser client. EngineProfile creates the profile lazily and sets it up in a
 * fixed order: engine translations first, then storage and cache under the configured cache path,
 * the locale as Accept-Language, the page bridge script, a cookie mirror, the local-file guard and
 * the download hook. The cookie mirror and the guard are children of the profile, so deleting the
 * profile in ReleaseEngineProfile frees them too.
 */
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "engine/cef_browser.h"
#include "engine/cef_client_handler.h"
#include "engine/internal/browser_page.h"
#include "engine/internal/cookie_mirror.h"
#include "engine/internal/engine_context.h"
#include "engine/internal/engine_translations.h"
#include "engine/internal/local_file_guard.h"
#include "engine/internal/saved_download.h"

namespace {

// Both pointers are null until the first EngineProfile call and null again after
// ReleaseEngineProfile; the profile owns the object g_cookies points to.
QWebEngineProfile* g_profile = nullptr;
CookieMirror* g_cookies = nullptr;

// What the program's own client can fetch again: a web address the page did not post to.
bool RefetchableByTheProgram(const QWebEngineDownloadRequest& download, const BrowserPage& page) {
    const QString scheme = download.url().scheme();
    // A URL the page last submitted a form to cannot be fetched again with a plain GET, so the
    // engine keeps it. A file:, data: or blob: URL also stays with the engine.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           download.url() != page.LastSubmittedForm();
}

void InstallPageScripts(QWebEngineProfile& profile) {
    // This hook runs before the bridge script is built, so any extension registered there with
    // CefRegisterExtension is part of the script that every page receives.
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
    auto* page = dynamic_cast<BrowserPage*>(download->page());
    const auto browser = page ? page->browser() : nullptr;
    // A download from a page that is not a BrowserPage, or whose browser is gone, has nobody to
    // choose its path, so it is dropped.
    if (!browser) {
        download->cancel();
        return;
    }
    DownloadRequest request;
    request.url = download->url().toString().toStdU16String();
    request.suggestedName = download->suggestedFileName().toStdU16String();
    request.referer = page->url().toString().toStdU16String();
    // The program saves downloads itself, with the page's session; what it cannot fetch again
    // the engine saves, and the program only decides where it goes.
    if (RefetchableByTheProgram(*download, *page)) {
        download->cancel();
        // The engine's copy is cancelled first. The program's own fetch then carries the page's
        // cookies for that URL, taken from the mirror when one exists.
        if (g_cookies) request.cookie = g_cookies->CookieHeader(download->url());
    } else {
        // SavedDownload accepts the engine's download at once; the path is supplied later through
        // SaveTo.
        request.engineSaved = std::make_shared<SavedDownload>(download);
    }
    browser->GetClient()->OnBeforeDownload(*browser, std::move(request));
}

}  // namespace

QWebEngineProfile* EngineProfile() {
    if (g_profile) return g_profile;
    const CefSettings& settings = Engine().settings;
    // The engine's dialogs speak its locale from its first page on.
    InstallEngineTranslations(settings.locale);
    const QString storage = QString::fromStdU16String(settings.cache_path);
    g_profile = new QWebEngineProfile(QStringLiteral("PelloraExplorer"));
    g_profile->setPersistentStoragePath(storage);
    g_profile->setCachePath(storage);
    g_profile->setHttpAcceptLanguage(QString::fromStdU16String(settings.locale));
    InstallPageScripts(*g_profile);
    g_cookies = new CookieMirror(*g_profile->cookieStore(), g_profile);
    g_profile->setUrlRequestInterceptor(new LocalFileGuard(g_profile));
    // The profile is the context object, so this connection ends when the profile is deleted.
    QObject::connect(g_profile, &QWebEngineProfile::downloadRequested, g_profile, &RouteDownload);
    return g_profile;
}

void ReleaseEngineProfile() {
    // The pointer is only cleared because the mirror is the profile's child and is deleted with
    // it. A later EngineProfile call builds a fresh profile.
    g_cookies = nullptr;
    delete g_profile;
    g_profile = nullptr;
}
