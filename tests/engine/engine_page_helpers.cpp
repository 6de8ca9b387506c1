#include "tests/engine/engine_page_helpers.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

QWebEnginePage* PageOf(CefBrowser& browser) {
    auto* view = static_cast<QWebEngineView*>(browser.GetHostWindow());
    return view ? view->page() : nullptr;
}

}  // namespace

QVariant RunScript(CefBrowser& browser, const QString& script) {
    QWebEnginePage* page = PageOf(browser);
    if (!page) return {};
    // Shared with the callback: an answer that comes after the wait gave up must not write
    // into this frame.
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    WaitUntil([&answer] { return answer->done; });
    return answer->value;
}

QString PageText(CefBrowser& browser) {
    QWebEnginePage* page = PageOf(browser);
    if (!page) return {};
    struct Answer {
        bool done = false;
        QString text;
    };
    auto answer = std::make_shared<Answer>();
    page->toPlainText([answer](const QString& value) {
        answer->text = value;
        answer->done = true;
    });
    WaitUntil([&answer] { return answer->done; });
    return answer->text;
}

QString PageUrl(CefBrowser& browser) {
    QWebEnginePage* page = PageOf(browser);
    return page ? page->url().toString() : QString();
}

BrowserFixture::BrowserFixture()
    : handler(std::make_shared<CCefClientHandler>(
          [this](const CefString& url) { openedExternally.push_back(url); })) {
    handler->SetNotificationWindow(recorder);
}

BrowserFixture::~BrowserFixture() {
    if (const auto browser = handler->GetBrowser()) {
        handler->CloseBrowser(browser, true);
        WaitUntil([this] { return handler->GetBrowser() == nullptr; });
    }
}

std::shared_ptr<CefBrowser> BrowserFixture::Open(const std::u16string& url, bool visible) {
    CefWindowInfo info;
    info.style = visible ? kBrowserChildStyle : kBrowserChildStyle & ~WS_VISIBLE;
    info.x = 0;
    info.y = 0;
    info.width = 640;
    info.height = 480;
    info.parent_window = host.get();
    CefBrowserSettings settings;
    settings.default_encoding = u"UTF-8";
    settings.universal_access_from_file_urls = STATE_ENABLED;
    if (!CreateBrowser(info, handler, url, settings)) return nullptr;
    WaitUntil([this] { return handler->GetBrowser() != nullptr; });
    return handler->GetBrowser();
}

bool BrowserFixture::WaitLoaded(int browserId, const std::u16string& url) {
    return WaitUntil([this, browserId, &url] {
        const auto messages = recorder.OfBrowser(browserId);
        bool ended = false;
        for (const RecordedMessage& m : messages) {
            if (m.message == WM_BROWSER_LOAD_END && m.text == url) ended = true;
        }
        return ended && messages.back().message == WM_BROWSER_LOADING_STATE &&
               !messages.back().state.is_loading;
    });
}
