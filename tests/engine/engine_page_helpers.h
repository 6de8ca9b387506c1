#pragma once
// Reaching into a browser's page from a test: run script and read what the page shows.
#include <QVariant>
#include <memory>
#include <string>

#include "engine/cef_browser.h"
#include "engine/cef_client_handler.h"
#include "tests/engine/engine_test_support.h"

// The script's result, once the page has answered (invalid when it did not in time).
QVariant RunScript(CefBrowser& browser, const QString& script);
QString PageText(CefBrowser& browser);
QString PageUrl(CefBrowser& browser);
// What the user does in the page, as the window system delivers it to the page's view: a click
// in the middle of the first element the selector finds, a key press (Shift, which types
// nothing).
bool ClickElement(CefBrowser& browser, const QString& selector,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void PressKey(CefBrowser& browser);

// A handler posting to a recorder, and browsers made with it in a shown host widget.
class BrowserFixture {
public:
    BrowserFixture();
    ~BrowserFixture();

    // Creates the browser (shown or hidden) with the program's settings and waits for it.
    std::shared_ptr<CefBrowser> Open(const std::u16string& url, bool visible = true);
    // Waits until the browser's load has ended and its loading state went back to idle.
    bool WaitLoaded(int browserId, const std::u16string& url);

    MessageRecorder recorder;
    std::unique_ptr<QWidget> host = MakeHostWidget();
    std::vector<CefString> openedExternally;
    std::shared_ptr<CCefClientHandler> handler;
};
