#include "engine/internal/first_page.h"

#include <QPointer>

#include "engine/internal/browser_page.h"
#include "engine/internal/browser_view.h"
#include "engine/internal/engine_context.h"

namespace {

QPointer<BrowserView> g_waitingView;
QPointer<BrowserPage> g_firstPage;

}  // namespace

void PrepareFirstPage() {
    if (g_firstPage) return;
    // In a view from the start, so that the engine gives the page's renderer the widget a
    // view's page has; the page alone would get one made for no view.
    g_waitingView = new BrowserView(nullptr);
    g_firstPage = new BrowserPage(EngineProfile(), g_waitingView);
    g_waitingView->setPage(g_firstPage);
    // Script (none at all) needs a document: the engine makes the page's initial empty one at
    // once, in a renderer of its own. No navigation, so nothing enters the page's history.
    g_firstPage->runJavaScript(QString());
}

BrowserPage* NewBrowserPage(QWidget* view) {
    if (!g_firstPage) return new BrowserPage(EngineProfile(), view);
    BrowserPage* page = g_firstPage;
    g_firstPage = nullptr;
    page->setParent(view);
    g_waitingView->deleteLater();
    return page;
}

void DropFirstPage() {
    delete g_firstPage.data();
    delete g_waitingView.data();
}
