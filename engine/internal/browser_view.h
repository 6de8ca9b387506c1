#pragma once
// The engine's window of one browser: shows its page and the handler's context menu.
#include <QWebEngineView>
#include <memory>

class CefBrowser;

class BrowserView : public QWebEngineView {
public:
    explicit BrowserView(QWidget* parent);

    void SetBrowser(std::weak_ptr<CefBrowser> browser) { browser_ = std::move(browser); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::weak_ptr<CefBrowser> browser_;
};
