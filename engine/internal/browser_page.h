#pragma once
// The engine page of one browser: the native end of the script bridge, the page's message
// boxes and permission questions in Chinese, and the hand-off of addresses whose scheme the
// engine does not know. What the page may do only for the user (a message box, an outside
// program) takes a gesture of the user in this page.
#include <QWebEnginePage>
#include <memory>

#include "engine/internal/user_activation.h"
#include "engine/script_bridge.h"

class CefBrowser;

class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent);

    // Set once, right after the browser object exists.
    void SetBrowser(std::weak_ptr<CefBrowser> browser) { browser_ = std::move(browser); }
    std::shared_ptr<CefBrowser> browser() const { return browser_.lock(); }
    // The user clicked, typed or touched in the page's view.
    void NoteUserInput() { activation_.Note(); }
    // Where the page last sent a form: a download from there answers a post.
    const QUrl& LastSubmittedForm() const { return lastSubmittedForm_; }

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    // A message of the program's own script in the page (kPageReportPrompt, kPageActionPrompt).
    void HearPageMessage(const QUrl& securityOrigin, const QString& text, bool byUser);

    std::weak_ptr<CefBrowser> browser_;
    UserActivation activation_;
    QUrl lastSubmittedForm_;
    ScriptBridge bridge_;
};
