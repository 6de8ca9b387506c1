/*
 * Stands between the engine page and the program. Script dialogs and permission questions go to
 * the page_dialogs helpers. A prompt carrying one of the program's tags is taken as a page message
 * or a bridge call instead of being shown. Navigations to schemes outside the engine's list are
 * refused, and in the main frame they are reported as load errors. UserActivation is the shared
 * gate: the view notes input, and an action message, a main-frame hand-off or the bridge's consume
 * callback uses it up, so one gesture serves one of them.
 */
#include "engine/internal/browser_page.h"

#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <array>

#include "engine/cef_browser.h"
#include "engine/cef_client_handler.h"
#include "engine/internal/engine_context.h"
#include "engine/internal/load_error.h"
#include "engine/internal/page_dialogs.h"
#include "platform/diag.h"

namespace {

// Schemes the engine loads itself; any other one it hands on as an external protocol.
bool IsEngineScheme(const QString& scheme) {
    // The scheme is lowercased before the lookup, so "HTTPS" matches. A scheme not listed, such as
    // mailto, takes the hand-off path.
    static const std::array<QString, 15> schemes = {
        QStringLiteral("http"),       QStringLiteral("https"),       QStringLiteral("file"),
        QStringLiteral("data"),       QStringLiteral("about"),       QStringLiteral("blob"),
        QStringLiteral("javascript"), QStringLiteral("ws"),          QStringLiteral("wss"),
        QStringLiteral("filesystem"), QStringLiteral("view-source"), QStringLiteral("chrome"),
        QStringLiteral("devtools"),   QStringLiteral("qrc"),         QStringLiteral("chrome-error"),
    };
    return std::find(schemes.begin(), schemes.end(), scheme.toLower()) != schemes.end();
}

}  // namespace

// The bridge gets two callbacks: one passes each new script context to the app, the other lets a
// bridge call use up the user's gesture.
BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent),
      bridge_([](CefV8Context& context) { Engine().app->OnContextCreated(context); },
              [this] { return activation_.Consume(); }) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                // The answer comes back at once and is recorded as the user's grant or denial for
                // that origin and feature.
                const bool allowed = AskPermission(QWebEngineView::forPage(this), origin, feature);
                setFeaturePermission(origin, feature,
                                     allowed ? PermissionGrantedByUser : PermissionDeniedByUser);
            });
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
    ShowPageAlert(QWebEngineView::forPage(this), securityOrigin, msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
    return AskPageConfirm(QWebEngineView::forPage(this), securityOrigin, msg);
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                   const QString& defaultValue, QString* result) {
    // The message tags are checked first, then the bridge tag. Only a prompt with none of them
    // reaches the user, and a page message gets an empty reply.
    const bool report = msg == QString::fromUtf16(kPageReportPrompt);
    if (report || msg == QString::fromUtf16(kPageActionPrompt)) {
        HearPageMessage(securityOrigin, defaultValue, !report);
        result->clear();
        return true;
    }
    if (msg != QString::fromUtf16(kBridgePromptTag)) {
        return AskPagePrompt(QWebEngineView::forPage(this), securityOrigin, msg, defaultValue,
                             result);
    }
    *result = bridge_.Dispatch(securityOrigin.toString(), defaultValue);
    // The bridge's answer becomes the prompt's return value, which the page's script reads as the
    // result of its call.
    return true;
}

void BrowserPage::HearPageMessage(const QUrl& securityOrigin, const QString& text, bool byUser) {
    // The program's scripts run in the main frame: a frame of another origin is not theirs.
    const QUrl page = url();
    // Scheme, host and port must equal the main page's, so a message from a frame of another host
    // is dropped without a word.
    if (securityOrigin.scheme() != page.scheme() || securityOrigin.host() != page.host() ||
        securityOrigin.port() != page.port()) {
        return;
    }
    // The length is checked before the gesture is consumed, so an oversized action message does
    // not use up the user's click.
    if (static_cast<std::size_t>(text.size()) > kMaxPageMessageLength) return;
    // Only action messages need a fresh gesture, and they use it up; report messages pass without
    // one.
    if (byUser && !activation_.Consume()) return;
    // The browser may already be gone, and then the message is dropped.
    if (const auto target = browser_.lock()) {
        target->GetClient()->OnPageMessage(*target, PageMessage{text.toStdU16String(), byUser});
    }
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The form address is recorded even when the navigation is refused below.
    if (type == NavigationTypeFormSubmitted && isMainFrame) lastSubmittedForm_ = url;
    // A known scheme loads with no further check.
    if (IsEngineScheme(url.scheme())) return true;
    // The engine would give such an address to the desktop on its own; the handler decides,
    // but a page on its own (no click, no key of the user's) opens no outside program.
    if (isMainFrame && type != NavigationTypeTyped && !activation_.Consume()) {
        // A typed address skips the gesture check. A main-frame navigation without a gesture is
        // refused, and only logged.
        DiagPrint("blocked an outside program the page opened on its own: %s\n",
                  url.toString().toUtf8().constData());
        return false;
    }
    // Only a main-frame refusal is reported; a frame's is dropped without a word.
    if (isMainFrame) {
        const CefString failedUrl = url.toString().toStdU16String();
        // The timer defers the report until acceptNavigationRequest has returned. The weak pointer
        // makes it a no-op when the browser is gone by then.
        QTimer::singleShot(0, this, [weak = browser_, failedUrl] {
            if (auto browser = weak.lock()) {
                browser->GetClient()->OnLoadError(*browser, ERR_UNKNOWN_URL_SCHEME,
                                                  u"net::ERR_UNKNOWN_URL_SCHEME", failedUrl);
            }
        });
    }
    // Both cases refuse, so the engine never loads an unknown scheme itself.
    return false;
}
