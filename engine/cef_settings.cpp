/*
 * Chooses the engine settings and turns them into switches: a cache path under the
 * application-data folder, the sandbox choice, the log level and the locale.
 */
#include "engine/cef_settings.h"

namespace {

constexpr size_t kMaxPath = 260;

// The engine's severities from info (2) to fatal (5) are Chromium's levels 0 to 3; the others
// (default, verbose, disabled) leave Chromium's own level.
constexpr int kFirstLeveledSeverity = 2;
constexpr int kLastLeveledSeverity = 5;

}  // namespace

std::u16string CefCachePath(std::u16string base) {
    // Adds a "/" only when base lacks one, so "/data" and "/data/" give the same path.
    if (base.empty() || base.back() != u'/') base += u'/';
    std::u16string path = base + u"PelloraExplorer/Webkit/";
    // A base long enough to pass 259 characters loses the path's tail, including the final "/".
    if (path.size() > kMaxPath - 1) path.resize(kMaxPath - 1);
    return path;
}

CefSettings ProgramCefSettings(const std::u16string& appDataFolder) {
    CefSettings settings;
    settings.single_process = false;
    // Starts as true; InitCef replaces it with the result of RendererSandboxPossible.
    settings.no_sandbox = true;
    settings.log_severity = LOGSEVERITY_ERROR;
    settings.locale = u"zh-CN";
    settings.cache_path = CefCachePath(appDataFolder);
    return settings;
}

bool RendererSandboxPossible(bool root, bool disabledFromOutside, bool userNamespaces) {
    return !root && !disabledFromOutside && userNamespaces;
}

void AppendSettingSwitches(const CefSettings& settings, CefCommandLine& commandLine) {
    if (settings.single_process) commandLine.AppendSwitch(u"single-process");
    if (settings.no_sandbox) commandLine.AppendSwitch(u"no-sandbox");
    if (settings.log_severity >= kFirstLeveledSeverity &&
        settings.log_severity <= kLastLeveledSeverity) {
        // Example: LOGSEVERITY_ERROR (4) gives level 2, so "--log-level=2". The level is 0 to 3,
        // so one digit is enough.
        const int level = settings.log_severity - kFirstLeveledSeverity;
        commandLine.AppendSwitchWithValue(u"log-level",
                                          std::u16string(1, static_cast<char16_t>(u'0' + level)));
    }
    // An empty locale adds no "lang" switch.
    if (!settings.locale.empty()) commandLine.AppendSwitchWithValue(u"lang", settings.locale);
}
