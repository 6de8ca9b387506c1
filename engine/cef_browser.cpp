#include "engine/cef_browser.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QLayout>
#include <QTimer>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <set>

#include "dui/core/window_messages.h"
#include "engine/cef_client_handler.h"
#include "engine/cef_menu_model.h"
#include "engine/internal/browser_page.h"
#include "engine/internal/browser_view.h"
#include "engine/internal/engine_context.h"
#include "engine/internal/first_page.h"
#include "engine/internal/load_error.h"

namespace {

int g_lastBrowserId = 0;
std::set<CefBrowser*> g_browsers;

CefString TextOf(const QString& text) { return text.toStdU16String(); }
CefString TextOf(const QUrl& url) { return url.toString().toStdU16String(); }

// As the engine's own LoadURL: text without a scheme (a host typed as it is, "127.0.0.1:8080/x")
// is tried as an http address; text that is no address even then loads nothing.
QUrl NavigableUrl(const CefString& text) {
    const QString typed = QString::fromStdU16String(text);
    const QUrl url(typed);
    if (url.isValid() && !url.scheme().isEmpty()) return url;
    const QUrl http(QStringLiteral("http://") + typed);
    return http.isValid() && !http.host().isEmpty() ? http : QUrl();
}

// A pop-up without an address (window.open() or window.open('')) reaches us as the engine's
// blocked page; it has nothing to open, so it counts as empty.
CefString PopupTarget(const QUrl& requested) {
    static const QUrl blocked(QStringLiteral("about:blank#blocked"));
    return requested == blocked ? CefString() : TextOf(requested);
}

void ApplySettings(const CefBrowserSettings& settings, QWebEngineSettings& engine) {
    if (!settings.default_encoding.empty()) {
        engine.setDefaultTextEncoding(QString::fromStdU16String(settings.default_encoding));
    }
    // Without universal access a local page reads no remote site; which local files it may
    // load the profile's LocalFileGuard decides, since the engine's own switch for those would
    // also keep its pictures away.
    if (settings.universal_access_from_file_urls != STATE_DEFAULT) {
        const bool enabled = settings.universal_access_from_file_urls == STATE_ENABLED;
        engine.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, enabled);
    }
    // Failed loads show the handler's page, not the engine's.
    engine.setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Every unknown scheme passes the page's navigation check, where the handler decides.
    engine.setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
}

void PlaceView(const CefWindowInfo& info, BrowserView& view) {
    // A parent that lays out its children makes the browser fill it.
    if (info.parent_window && info.parent_window->layout()) {
        info.parent_window->layout()->addWidget(&view);
    }
    if (info.width != CW_USEDEFAULT && info.height != CW_USEDEFAULT) {
        view.resize(info.width, info.height);
    }
    if (info.x != CW_USEDEFAULT && info.y != CW_USEDEFAULT) view.move(info.x, info.y);
    if (!info.parent_window) {
        view.setWindowTitle(QString::fromStdU16String(info.window_name));
        view.setAttribute(Qt::WA_DeleteOnClose);
    }
    if (info.style & WS_VISIBLE) view.show();
}

void OnLoadingChanged(CefBrowser& browser, const QWebEngineLoadingInfo& info) {
    CCefClientHandler& client = *browser.GetClient();
    const auto reportState = [&browser, &client](bool loading) {
        client.OnLoadingStateChange(browser, loading, browser.CanGoBack(), browser.CanGoForward());
    };
    switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            reportState(true);
            client.OnLoadStart(browser, TextOf(info.url()));
            return;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            client.OnLoadEnd(browser, TextOf(info.url()));
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            client.OnLoadError(browser, ERR_ABORTED, u"net::ERR_ABORTED", TextOf(info.url()));
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A page that came with an HTTP error status has loaded all the same.
            if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
                client.OnLoadEnd(browser, TextOf(info.url()));
            } else {
                client.OnLoadError(browser, info.errorCode(), TextOf(info.errorString()),
                                   TextOf(info.url()));
            }
            break;
    }
    reportState(false);
}

// Every page event reaches the client on the UI thread; the page is the context of each
// connection, so nothing arrives once it is gone.
void ConnectClient(const std::shared_ptr<CefBrowser>& browser, BrowserPage& page) {
    const std::weak_ptr<CefBrowser> weak = browser;
    const auto with = [weak](auto&& call) {
        return [weak, call](auto&&... args) {
            if (const auto target = weak.lock()) call(*target, args...);
        };
    };
    QObject::connect(&page, &QWebEnginePage::loadingChanged, &page, with(&OnLoadingChanged));
    QObject::connect(&page, &QWebEnginePage::urlChanged, &page,
                     with([](CefBrowser& target, const QUrl& url) {
                         target.GetClient()->OnAddressChange(target, TextOf(url));
                     }));
    QObject::connect(&page, &QWebEnginePage::titleChanged, &page,
                     with([](CefBrowser& target, const QString& title) {
                         target.GetClient()->OnTitleChange(target, TextOf(title));
                     }));
    // A request that is not adopted opens no window. Only the user opens pop-ups: those a
    // page opens on its own are reported instead.
    QObject::connect(&page, &QWebEnginePage::newWindowRequested, &page,
                     with([](CefBrowser& target, QWebEngineNewWindowRequest& request) {
                         const CefString url = PopupTarget(request.requestedUrl());
                         if (request.isUserInitiated()) {
                             // A middle click or Ctrl+click on a link: behind the current tab.
                             const bool background = request.destination() ==
                                                     QWebEngineNewWindowRequest::InNewBackgroundTab;
                             target.GetClient()->OnBeforePopup(target, url, background);
                         } else if (!url.empty()) {
                             target.GetClient()->OnPopupBlocked(target, url);
                         }
                     }));
    QObject::connect(&page, &QWebEnginePage::windowCloseRequested, &page,
                     with([](CefBrowser& target) { target.OnPageCloseRequested(); }));
}

std::shared_ptr<CefBrowser> Create(const CefWindowInfo& info,
                                   const std::shared_ptr<CCefClientHandler>& client,
                                   const CefBrowserSettings& settings) {
    auto* view = new BrowserView(info.parent_window);
    BrowserPage* page = NewBrowserPage(view);
    ApplySettings(settings, *page->settings());
    view->setPage(page);
    auto browser = std::make_shared<CefBrowser>(++g_lastBrowserId, view, page, client);
    view->SetBrowser(browser);
    page->SetBrowser(browser);
    ConnectClient(browser, *page);
    PlaceView(info, *view);
    return browser;
}

}  // namespace

bool CreateBrowser(const CefWindowInfo& windowInfo, std::shared_ptr<CCefClientHandler> client,
                   const CefString& url, const CefBrowserSettings& settings) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !client) return false;
    QPointer<QWidget> parent = windowInfo.parent_window;
    QTimer::singleShot(0, application, [windowInfo, parent, client, url, settings] {
        // A parent that went away in the meantime takes no browser.
        if (windowInfo.parent_window && !parent) return;
        const auto browser = Create(windowInfo, client, settings);
        client->OnAfterCreated(browser);
        if (!url.empty()) browser->LoadURL(url);
    });
    return true;
}

CefBrowser::CefBrowser(int identifier, BrowserView* view, BrowserPage* page,
                       std::shared_ptr<CCefClientHandler> client)
    : identifier_(identifier), view_(view), page_(page), client_(std::move(client)) {
    g_browsers.insert(this);
    // The page goes with its view, whoever deletes it.
    pageGone_ = QObject::connect(page, &QObject::destroyed, [this] {
        closing_ = true;
        client_->OnBeforeClose(*this);
    });
}

CefBrowser::~CefBrowser() {
    QObject::disconnect(pageGone_);
    g_browsers.erase(this);
}

QWidget* CefBrowser::GetHostWindow() const { return IsOpen() ? view_.data() : nullptr; }

bool CefBrowser::IsOpen() const { return !closing_ && view_ && page_; }

bool CefBrowser::CanGoBack() const { return IsOpen() && page_->history()->canGoBack(); }

bool CefBrowser::CanGoForward() const { return IsOpen() && page_->history()->canGoForward(); }

void CefBrowser::GoBack() {
    if (IsOpen()) page_->triggerAction(QWebEnginePage::Back);
}

void CefBrowser::GoForward() {
    if (IsOpen()) page_->triggerAction(QWebEnginePage::Forward);
}

void CefBrowser::Reload() {
    if (IsOpen()) page_->triggerAction(QWebEnginePage::Reload);
}

void CefBrowser::ReloadIgnoreCache() {
    if (IsOpen()) page_->triggerAction(QWebEnginePage::ReloadAndBypassCache);
}

void CefBrowser::StopLoad() {
    if (IsOpen()) page_->triggerAction(QWebEnginePage::Stop);
}

void CefBrowser::LoadURL(const CefString& url) {
    const QUrl target = NavigableUrl(url);
    if (IsOpen() && !target.isEmpty()) page_->load(target);
}

void CefBrowser::LoadString(const CefString& html, const CefString& url) {
    if (IsOpen()) {
        page_->setHtml(QString::fromStdU16String(html), QUrl(QString::fromStdU16String(url)));
    }
}

void CefBrowser::ExecuteJavaScript(const CefString& code) {
    if (IsOpen()) page_->runJavaScript(QString::fromStdU16String(code));
}

void CefBrowser::ExecuteJavaScriptInOwnWorld(const CefString& code) {
    if (IsOpen()) {
        page_->runJavaScript(QString::fromStdU16String(code), QWebEngineScript::ApplicationWorld);
    }
}

void CefBrowser::Find(const CefString& text, bool forward) {
    if (!IsOpen()) return;
    const QString search = QString::fromStdU16String(text);
    if (search.isEmpty()) return StopFinding();
    if (findRunning_) {
        nextFind_.emplace(text, forward);
        return;
    }
    findRunning_ = true;
    const QWebEnginePage::FindFlags flags =
        forward ? QWebEnginePage::FindFlags() : QWebEnginePage::FindBackward;
    const std::weak_ptr<CefBrowser> weak = weak_from_this();
    page_->findText(search, flags, [weak](const QWebEngineFindTextResult& result) {
        const auto browser = weak.lock();
        if (!browser) return;
        browser->findRunning_ = false;
        if (browser->nextFind_) {
            // Not from inside the engine's answer, which would drop it.
            QTimer::singleShot(0, browser->page_, [weak] {
                const auto target = weak.lock();
                if (!target || !target->nextFind_) return;
                const auto [nextText, nextForward] = *target->nextFind_;
                target->nextFind_.reset();
                target->Find(nextText, nextForward);
            });
            return;
        }
        browser->GetClient()->OnFindResult(*browser, result.numberOfMatches(),
                                           result.activeMatch());
    });
}

void CefBrowser::StopFinding() {
    nextFind_.reset();
    if (IsOpen()) page_->findText(QString());
}

double CefBrowser::GetZoomFactor() const { return IsOpen() ? page_->zoomFactor() : 1.0; }

void CefBrowser::SetZoomFactor(double factor) {
    if (IsOpen()) page_->setZoomFactor(factor);
}

std::string CefBrowser::SaveHistory() const {
    if (!IsOpen()) return {};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << *page_->history();
    return bytes.toStdString();
}

void CefBrowser::RestoreHistory(const std::string& history) {
    if (!IsOpen() || history.empty()) return;
    QByteArray bytes = QByteArray::fromStdString(history);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> *page_->history();
}

void CefBrowser::SetFocus() {
    if (IsOpen()) view_->setFocus();
}

void CefBrowser::ExecuteMenuCommand(int commandId) {
    if (!IsOpen()) return;
    switch (commandId) {
        case MENU_ID_BACK:
            return GoBack();
        case MENU_ID_FORWARD:
            return GoForward();
        case MENU_ID_RELOAD:
            return Reload();
        case MENU_ID_RELOAD_NOCACHE:
            return ReloadIgnoreCache();
        case MENU_ID_STOPLOAD:
            return StopLoad();
        case MENU_ID_UNDO:
            return page_->triggerAction(QWebEnginePage::Undo);
        case MENU_ID_REDO:
            return page_->triggerAction(QWebEnginePage::Redo);
        case MENU_ID_CUT:
            return page_->triggerAction(QWebEnginePage::Cut);
        case MENU_ID_COPY:
            return page_->triggerAction(QWebEnginePage::Copy);
        case MENU_ID_PASTE:
            return page_->triggerAction(QWebEnginePage::Paste);
        case MENU_ID_DELETE:
            return page_->runJavaScript(QStringLiteral("document.execCommand('delete')"));
        case MENU_ID_SELECT_ALL:
            return page_->triggerAction(QWebEnginePage::SelectAll);
        case MENU_ID_VIEW_SOURCE:
            return page_->triggerAction(QWebEnginePage::ViewSource);
        default:
            return;
    }
}

void CefBrowser::ShowDevTools(const CefWindowInfo& windowInfo,
                              std::shared_ptr<CCefClientHandler> client,
                              const CefBrowserSettings& settings) {
    if (!IsOpen()) return;
    if (devTools_) {
        devTools_->show();
        devTools_->raise();
        devTools_->activateWindow();
        return;
    }
    const auto tools = Create(windowInfo, client, settings);
    devTools_ = static_cast<BrowserView*>(tools->GetHostWindow());
    page_->setDevToolsPage(devTools_->page());
    client->OnAfterCreated(tools);
}

void CefBrowser::CloseHost(bool force) {
    if (!IsOpen()) return;
    if (force) {
        Destroy();
    } else {
        // The page's unload handlers run; windowCloseRequested follows when they let it close.
        closeAsked_ = true;
        page_->triggerAction(QWebEnginePage::RequestClose);
    }
}

void CefBrowser::OnPageCloseRequested() {
    if (closeAsked_) CloseHost(true);
}

void CefBrowser::Destroy() {
    closing_ = true;
    view_->hide();
    // Not at once: the close may come from one of the page's own signals. Not deleteLater
    // either, which waits for the event loop it was called from to come round again.
    QTimer::singleShot(0, QCoreApplication::instance(), [view = view_] { delete view.data(); });
}

void CefBrowser::CloseAll() {
    const std::set<CefBrowser*> browsers = g_browsers;
    for (CefBrowser* browser : browsers) {
        if (g_browsers.count(browser) && browser->view_) delete browser->view_.data();
    }
}
