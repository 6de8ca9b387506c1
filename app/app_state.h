#pragma once
// Process-wide values of the browser, written once during start-up on the main thread.
#include <string>

extern std::u16string g_strInstallDir;  // directory of the running executable, ending in "/"
extern std::u16string g_strDataDir;     // <application data>/PelloraExplorer/
extern std::u16string g_strTempDir;     // data directory + "temp/"
extern std::u16string g_strCacheDir;    // data directory + "cached/"
extern std::u16string g_strLogDir;      // data directory + "log/"
// The updater and the command line it would be started with; nothing starts it yet.
extern std::u16string g_strUpdaterPath;
extern std::u16string g_strUpdaterParams;
