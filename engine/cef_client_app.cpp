/*
 * Supplies the engine's application callbacks: two plug-in switches for every command line, the
 * "v8/app" extension, and two sample globals for each new script context. One CCEFV8HandlerEx is
 * created in the constructor and kept in handler_, and the extension is registered with it.
 */
#include "engine/cef_client_app.h"

#include "engine/my_v8_accessor.h"
#include "engine/script_bridge.h"

// The script defines app.jsInvokeCPlusPlus, which passes its two arguments on to the extension's
// native function jsInvokeCPlusPlus, whose calls go to handler_.
const char16_t kAppExtensionCode[] =
    u"var app;if (!app)  app = {};(function() {  app.jsInvokeCPlusPlus = function(v1, v2) {    "
    u"native function jsInvokeCPlusPlus();    return jsInvokeCPlusPlus(v1, v2);  };})();";

CCefClientApp::CCefClientApp(ScriptMessageBox showMessage)
    : handler_(std::make_shared<CCEFV8HandlerEx>(std::move(showMessage))) {}

// Every process type gets the same switches.
void CCefClientApp::OnBeforeCommandLineProcessing(const std::u16string&,
                                                  CefCommandLine& commandLine) {
    commandLine.AppendSwitchWithValue(u"ppapi-flash-path",
                                      u"ppflash/28_0_0_137/pepflashplayer.dll");
    commandLine.AppendSwitchWithValue(u"ppapi-flash-version", u"28.0.0.137");
}

void CCefClientApp::OnWebKitInitialized() {
    CefRegisterExtension(u"v8/app", kAppExtensionCode, handler_);
}

void CCefClientApp::OnContextCreated(CefV8Context& context) {
    context.SetGlobalValue(u"jsValue", std::u16string(u"C++ created Value!"));
    context.SetGlobalObject(u"myobject", std::make_unique<MyV8Accessor>(), {u"myval"});
}
