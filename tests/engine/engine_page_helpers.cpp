/*
 * Test helpers that drive a browser backed by a Qt web view. They read the page through the
 * QWebEngineView that GetHostWindow returns, and they turn the view's asynchronous callbacks into
 * blocking calls with WaitUntil. They send input as Qt mouse and key events to the view's focus
 * proxy. BrowserFixture owns a handler that posts every notification to its MessageRecorder and
 * appends externally opened URLs to a list. Open creates a browser under the host widget and waits
 * until the handler knows it, WaitLoaded reads the recorder, and the destructor closes whatever
 * browser remains.
 */
#include "tests/engine/engine_page_helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Assumes the host window is a QWebEngineView. Once the browser is closed the host window is null,
// and every helper that uses this returns an empty result.
QWebEnginePage* PageOf(CefBrowser& browser) {
    auto* view = static_cast<QWebEngineView*>(browser.GetHostWindow());
    return view ? view->page() : nullptr;
}

// The engine's render widget, which takes the user's input.
QWidget* InputTarget(CefBrowser& browser) {
    // The focus proxy, when set, is the widget that takes input; otherwise the view itself gets
    // the events.
    QWidget* view = browser.GetHostWindow();
    if (!view) return nullptr;
    return view->focusProxy() ? view->focusProxy() : view;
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
    // Heap-owned and captured by value, so a late callback writes into this shared object and
    // never into a returned stack frame.
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    // WaitUntil's result is ignored: on timeout done is still false and value is still a default
    // QVariant, so callers see an invalid result.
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

bool ClickElement(CefBrowser& browser, const QString& selector, Qt::KeyboardModifiers modifiers) {
    // Input reaches a page only once it has shown a frame: wait for two of them.
    RunScript(browser, QStringLiteral("window.__testFramed = false; requestAnimationFrame("
                                      "function () { requestAnimationFrame(function () {"
                                      " window.__testFramed = true; }); }); true"));
    if (!WaitUntil(
            [&browser] {
                return RunScript(browser, QStringLiteral("window.__testFramed")).toBool();
            },
            5000)) {
        return false;
    }
    // The element's centre in viewport coordinates, or [] when nothing matches. The selector is
    // inserted between single quotes, so a selector must not contain one.
    const QVariantList middle =
        RunScript(browser, QStringLiteral("(function () { var e = document.querySelector('%1');"
                                          " if (!e) return []; var r = e.getBoundingClientRect();"
                                          " return [r.left + r.width / 2, r.top + r.height / 2];"
                                          " })()")
                               .arg(selector))
            .toList();
    QWidget* target = InputTarget(browser);
    // A missing element gives an empty list, and a closed browser gives no target; both return
    // false without sending input.
    if (middle.size() != 2 || !target) return false;
    const QPointF point(middle[0].toDouble(), middle[1].toDouble());
    const QPointF global = target->mapToGlobal(point);
    // Press with the left button held, then release with no buttons held, both at the same point:
    // together one click with the given modifiers.
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(target, &release);
    return true;
}

void PressKey(CefBrowser& browser) {
    QWidget* target = InputTarget(browser);
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Externally opened URLs are collected in openedExternally. The recorder is set as the
// notification target before any browser exists, so the created message is recorded as well.
BrowserFixture::BrowserFixture()
    : handler(std::make_shared<CCefClientHandler>(
          [this](const CefString& url) { openedExternally.push_back(url); })) {
    handler->SetNotificationWindow(recorder);
}

BrowserFixture::~BrowserFixture() {
    if (const auto browser = handler->GetBrowser()) {
        // Forced close, then a wait until the handler lets go, so the next test starts without a
        // browser.
        handler->CloseBrowser(browser, true);
        WaitUntil([this] { return handler->GetBrowser() == nullptr; });
    }
}

std::shared_ptr<CefBrowser> BrowserFixture::Open(const std::u16string& url, bool visible) {
    CefWindowInfo info;
    // Hidden browsers clear only WS_VISIBLE from the usual child style.
    info.style = visible ? kBrowserChildStyle : kBrowserChildStyle & ~WS_VISIBLE;
    info.x = 0;
    info.y = 0;
    info.width = 640;
    info.height = 480;
    info.parent_window = host.get();
    CefBrowserSettings settings;
    settings.default_encoding = u"UTF-8";
    // Local files may not read other files or other origins; the local-file test relies on this.
    settings.universal_access_from_file_urls = STATE_DISABLED;
    if (!CreateBrowser(info, handler, url, settings)) return nullptr;
    // If the wait times out, GetBrowser returns null, just as a failed CreateBrowser does.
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
        // back() is reached only when ended is true, so the list is never empty there. For
        // example, a list ending in LOAD_END(url) followed by LOADING_STATE with is_loading false
        // returns true.
        return ended && messages.back().message == WM_BROWSER_LOADING_STATE &&
               !messages.back().state.is_loading;
    });
}
