#pragma once
// The engine page of one browser: the native end of the script bridge, and the hand-off of
// addresses whose scheme the engine does not know.
#include <QWebEnginePage>
#include <memory>

#include "engine/script_bridge.h"

class CefBrowser;

class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent);

    // Set once, right after the browser object exists.
    void SetBrowser(std::weak_ptr<CefBrowser> browser) { browser_ = std::move(browser); }
    std::shared_ptr<CefBrowser> browser() const { return browser_.lock(); }

protected:
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    std::weak_ptr<CefBrowser> browser_;
    ScriptBridge bridge_;
};
