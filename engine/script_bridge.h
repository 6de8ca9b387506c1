#pragma once
// Script extensions and the synchronous road from page script to native code.
//
// Page script reaches the native side through window.prompt: the page's prompt handler runs in
// the browser process on the UI thread while the renderer waits for its answer, so a native
// function returns its result to the calling script synchronously, as a script engine's own
// native function would, without a nested event loop in the renderer. The prompt function is
// taken before the page's own scripts run, so a page that replaces window.prompt cannot cut the
// road; a page that calls prompt with the bridge's tag itself only reaches what its own
// extension functions and accessors already offer it.
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/cef_v8.h"

// The message of a prompt that carries a bridge request (in its default text).
extern const char16_t kBridgePromptTag[];

// Registers an extension for every page created afterwards. Each "native function NAME();"
// declaration of the code calls the handler's Execute with NAME. False when the name is taken.
bool CefRegisterExtension(const std::u16string& name, const std::u16string& code,
                          std::shared_ptr<CefV8Handler> handler);

// The code of an extension as page script: its native declarations bound to the bridge.
QString ExtensionPageScript(const std::u16string& name, const std::u16string& code);

// The script that every document of every frame runs in its main world before its own
// scripts: the bridge, the values of the new context, then the registered extensions.
QString PageBridgeScript();

// The native end of the bridge for one page.
class ScriptBridge {
public:
    using ContextCreated = std::function<void(CefV8Context&)>;
    // True when the user has just acted in the page (and uses the gesture up).
    using UserActivated = std::function<bool()>;
    // A page keeps the contexts of its documents; past this many the oldest one goes, so that
    // a page creating contexts without end cannot use up the browser's memory.
    static constexpr size_t kMaxContexts = 4096;

    // Extension functions (which may show the user something) run only on a gesture of the
    // user's; values and accessors need none.
    ScriptBridge(ContextCreated onContextCreated, UserActivated userActivated);

    // Answers one request (JSON) from a document of the given origin; the answer is JSON.
    QString Dispatch(const QString& origin, const QString& request);

private:
    QString CreateContext(const QString& origin);
    CefV8Context* FindContext(const QString& origin, int id) const;

    ContextCreated onContextCreated_;
    UserActivated userActivated_;
    int lastContextId_ = 0;
    // A document reaches only the contexts of its own origin.
    std::map<std::pair<QString, int>, std::unique_ptr<CefV8Context>> contexts_;
    std::deque<std::pair<QString, int>> creationOrder_;
};
