#pragma once
// The page of the first browser, made while the program still starts: making it starts the
// engine, and readying it starts a renderer with an empty document, so that by the time the
// window opens its first tab both are up and the tab's navigation takes that renderer over.
// The page waits in a hidden view of its own, from which the first browser's view takes it.
// UI thread only.
#include <QWidget>

class BrowserPage;

// Makes the page, unless one is waiting already; the application object must exist.
void PrepareFirstPage();
// The waiting page, now the view's child, for the first browser; a new page for any other.
// Its waiting view goes once the page has moved to the new one (QWebEngineView::setPage).
BrowserPage* NewBrowserPage(QWidget* view);
// Deletes a page no browser took; before the profile goes.
void DropFirstPage();
