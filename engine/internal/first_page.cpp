#include "engine/internal/first_page.h"

#include <QPointer>

#include "engine/internal/browser_page.h"
#include "engine/internal/engine_context.h"

namespace {

QPointer<BrowserPage> g_firstPage;

}  // namespace

void PrepareFirstPage() {
    if (g_firstPage) return;
    g_firstPage = new BrowserPage(EngineProfile(), nullptr);
    // Script (none at all) needs a document: the engine makes the page's initial empty one at
    // once, in a renderer of its own. No navigation, so nothing enters the page's history.
    g_firstPage->runJavaScript(QString());
}

BrowserPage* NewBrowserPage(QWidget* view) {
    if (!g_firstPage) return new BrowserPage(EngineProfile(), view);
    BrowserPage* page = g_firstPage;
    g_firstPage = nullptr;
    page->setParent(view);
    return page;
}

void DropFirstPage() { delete g_firstPage.data(); }
