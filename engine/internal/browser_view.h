#pragma once
// The engine's window of one browser: shows its page and the handler's context menu, and tells
// the page when the user clicks or types in it.
#include <QWebEngineView>
#include <memory>

class CefBrowser;
class QWheelEvent;

class BrowserView : public QWebEngineView {
public:
    explicit BrowserView(QWidget* parent);
    ~BrowserView() override;

    void SetBrowser(std::weak_ptr<CefBrowser> browser) { browser_ = std::move(browser); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The engine's render widget, a child of the view, receives the user's input.
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ctrl+wheel over the page: whole notches of it, reported to the client as zoom steps.
    bool ZoomByWheel(const QWheelEvent& wheel);

    std::weak_ptr<CefBrowser> browser_;
    int wheelRest_ = 0;
};
