#pragma once
// The engine settings the program chooses, and how they become the engine's switches.
#include <string>

#include "engine/cef_command_line.h"

constexpr int LOGSEVERITY_ERROR = 4;

struct CefSettings {
    bool single_process = false;
    bool no_sandbox = false;
    int log_severity = 0;
    std::u16string locale;
    // Storage and cache of the engine, ending with "/".
    std::u16string cache_path;
};

// base + "PelloraExplorer/Webkit/" (one "/" after base), cut to 259 characters.
std::u16string CefCachePath(std::u16string base);

// The program's settings for the given application-data folder. TLS certificate errors are
// never ignored: a forged certificate would hand the user's shop sessions to whoever forged it.
CefSettings ProgramCefSettings(const std::u16string& appDataFolder);

// Whether the renderers can run in the engine's sandbox: not as root, not when the sandbox was
// turned off from outside (QTWEBENGINE_DISABLE_SANDBOX=1), only with user namespaces.
bool RendererSandboxPossible(bool root, bool disabledFromOutside, bool userNamespaces);

// The switches that carry the settings to the engine.
void AppendSettingSwitches(const CefSettings& settings, CefCommandLine& commandLine);
