#pragma once
// What the engine keeps for the whole process between InitCef and CefShutdown. UI thread only.
#include <memory>

#include "engine/cef_client_app.h"
#include "engine/cef_settings.h"
#include "engine/desktop_actions.h"

class QWebEngineProfile;

struct EngineContext {
    CefSettings settings;
    std::shared_ptr<CCefClientApp> app;
    DesktopActions desktop;
};

// Filled by InitCef.
EngineContext& Engine();

// The one profile every browser uses, created with the first browser (a QApplication must
// exist by then): storage and cache in the settings' cache path, the page scripts installed,
// downloads routed to the handler of the page that started them, Qt's and the engine's texts
// in the settings' locale.
QWebEngineProfile* EngineProfile();
// Deletes the profile; every page must be gone before.
void ReleaseEngineProfile();
