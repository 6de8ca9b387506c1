/*
 * Turns the view's Qt events into the handler's terms. Each child widget gets this view as its
 * event filter, so Ctrl+wheel becomes zoom steps, and clicks, keys and touches are noted on the
 * BrowserPage as user activation. A context-menu request becomes CefContextMenuParams; the
 * engine's entries go into a CefMenuModel and the handler may change it before a QMenu shows it. A
 * chosen command goes to the handler first, and to the browser's ExecuteMenuCommand when the
 * handler does not take it. The browser is held weakly, so events after it is gone do nothing.
 */
#include "engine/internal/browser_view.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWheelEvent>

#include "engine/cef_browser.h"
#include "engine/cef_client_handler.h"
#include "engine/cef_menu_model.h"
#include "engine/internal/browser_page.h"
#include "platform/heap_trim.h"

namespace {

// Qt's edit flags are mapped bit by bit; Qt bits not listed here are dropped, and no flags give 0.
unsigned EditFlagsOf(QWebEngineContextMenuRequest::EditFlags flags) {
    unsigned result = 0;
    if (flags & QWebEngineContextMenuRequest::CanUndo) result |= CM_EDITFLAG_CAN_UNDO;
    if (flags & QWebEngineContextMenuRequest::CanRedo) result |= CM_EDITFLAG_CAN_REDO;
    if (flags & QWebEngineContextMenuRequest::CanCut) result |= CM_EDITFLAG_CAN_CUT;
    if (flags & QWebEngineContextMenuRequest::CanCopy) result |= CM_EDITFLAG_CAN_COPY;
    if (flags & QWebEngineContextMenuRequest::CanPaste) result |= CM_EDITFLAG_CAN_PASTE;
    if (flags & QWebEngineContextMenuRequest::CanDelete) result |= CM_EDITFLAG_CAN_DELETE;
    if (flags & QWebEngineContextMenuRequest::CanSelectAll) result |= CM_EDITFLAG_CAN_SELECT_ALL;
    return result;
}

CefContextMenuParams ParamsOf(const QWebEngineContextMenuRequest& request,
                              const CefBrowser& browser) {
    CefContextMenuParams params;
    // PAGE is always set and the others are added to it. A right-click on a selected link gives
    // PAGE, LINK and SELECTION.
    params.typeFlags = CM_TYPEFLAG_PAGE;
    if (!request.linkUrl().isEmpty()) params.typeFlags |= CM_TYPEFLAG_LINK;
    if (request.mediaType() != QWebEngineContextMenuRequest::MediaTypeNone) {
        params.typeFlags |= CM_TYPEFLAG_MEDIA;
    }
    if (!request.selectedText().isEmpty()) params.typeFlags |= CM_TYPEFLAG_SELECTION;
    if (request.isContentEditable()) params.typeFlags |= CM_TYPEFLAG_EDITABLE;
    params.editFlags = EditFlagsOf(request.editFlags());
    // This engine gives the link as the page wrote it, unfiltered.
    params.linkUrl = params.unfilteredLinkUrl = request.linkUrl().toString().toStdU16String();
    // Back and forward are read when the menu opens, and the copied params keep them for the
    // chosen command.
    params.canGoBack = browser.CanGoBack();
    params.canGoForward = browser.CanGoForward();
    return params;
}

}  // namespace

BrowserView::BrowserView(QWidget* parent) : QWebEngineView(parent) {}

// What the view's page held (many megabytes for an ordinary page) is freed with it, and the
// heap would keep it: a browser that opens and closes tabs all day would only grow.
BrowserView::~BrowserView() { ReturnFreeHeapSoon(); }

void BrowserView::childEvent(QChildEvent* event) {
    // Every widget child added later, the render widget included, is filtered too.
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
    }
    // The base class still sees the event.
    QWebEngineView::childEvent(event);
}

bool BrowserView::ZoomByWheel(const QWheelEvent& wheel) {
    // Without Ctrl it returns false, so the page scrolls as usual.
    if (!(wheel.modifiers() & Qt::ControlModifier)) return false;
    // One notch is 120. Deltas of 60 and 60 add up to one step with a rest of 0; -180 gives -1
    // step and a rest of -60, because the division truncates toward zero.
    constexpr int kNotch = 120;
    wheelRest_ += wheel.angleDelta().y();
    const int steps = wheelRest_ / kNotch;
    wheelRest_ -= steps * kNotch;
    const auto browser = browser_.lock();
    if (steps != 0 && browser) browser->GetClient()->OnZoomWheel(*browser, steps);
    // It returns true even for zero steps or a missing browser, so a partial notch is swallowed as
    // well.
    return true;
}

bool BrowserView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel:
            // The page neither scrolls nor sees it: Ctrl+wheel is the browser's zoom.
            if (ZoomByWheel(*static_cast<QWheelEvent*>(event))) return true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            // A page that is not a BrowserPage notes nothing.
            if (auto* target = dynamic_cast<BrowserPage*>(page())) target->NoteUserInput();
            break;
        default:
            break;
    }
    // Input is only noted here and still goes on to the page.
    return QWebEngineView::eventFilter(watched, event);
}

void BrowserView::contextMenuEvent(QContextMenuEvent* event) {
    const auto browser = browser_.lock();
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    // With no browser or no request, no menu is shown.
    if (!browser || !request) return;
    const CefContextMenuParams params = ParamsOf(*request, *browser);
    CefMenuModel model;
    AppendEngineMenu(params, model);
    browser->GetClient()->OnBeforeContextMenu(*browser, params, model);
    // A handler that empties the model shows no menu at all.
    if (model.items().empty()) return;

    auto* menu = new QMenu(this);
    // The menu deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const CefMenuModel::Item& item : model.items()) {
        if (item.commandId == CefMenuModel::kSeparator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdU16String(item.label));
        action->setEnabled(item.enabled);
        const int commandId = item.commandId;
        // The command id and params are copied into the slot, so the command sees the menu as it
        // was when it opened.
        connect(action, &QAction::triggered, this, [weak = browser_, params, commandId] {
            const auto target = weak.lock();
            if (!target) return;
            // The browser runs the command only when the handler returns false.
            if (!target->GetClient()->OnContextMenuCommand(*target, params, commandId)) {
                target->ExecuteMenuCommand(commandId);
            }
        });
    }
    // popup returns at once; the chosen entry arrives later through the triggered slot.
    menu->popup(event->globalPos());
}
