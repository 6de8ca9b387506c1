#pragma once
// The application object the engine consults: switches for its command line, and the script
// extension and sample values every page's script context receives.
#include <memory>
#include <string>

#include "engine/cef_command_line.h"
#include "engine/cef_v8.h"
#include "engine/cef_v8_handler_ex.h"

// The extension registered as "v8/app", verbatim.
extern const char16_t kAppExtensionCode[];

class CCefClientApp {
public:
    explicit CCefClientApp(ScriptMessageBox showMessage);

    // Adds the two plug-in switches, whatever the process type.
    void OnBeforeCommandLineProcessing(const std::u16string& processType,
                                       CefCommandLine& commandLine);
    // Registers the "v8/app" extension; called once before the first page is created.
    void OnWebKitInitialized();
    // Gives the new context "jsValue" and "myobject" with its own accessor of "myval".
    void OnContextCreated(CefV8Context& context);

private:
    std::shared_ptr<CCEFV8HandlerEx> handler_;
};
