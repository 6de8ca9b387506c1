#pragma once
// Start and stop of the engine. The order in a program's entry: CefExecuteProcess before
// anything else, InitCef before the QApplication exists, CefShutdown after the last window.
#include "engine/desktop_actions.h"

// A process started by the engine with its sub-process switches (renderer, GPU...) is run here
// to its end and its exit code returned. -1 for the program's own process.
int CefExecuteProcess(int argc, char** argv);

// Prepares the engine: the program itself as the engine's sub-process program, its switches
// (the program's own command line is never given to the engine), storage under
// "PelloraExplorer/Webkit/" in the application-data folder, the attributes Qt needs before its
// application object, and "ComSpec". The desktop's actions serve page scripts, the context menu
// and addresses the engine cannot load.
// The renderers run in the engine's sandbox whenever the system allows it (see
// RendererSandboxPossible); otherwise without.
void InitCef(DesktopActions desktop);

// True when InitCef found that the system does not allow the renderers' sandbox (as root,
// without user namespaces); false when they have it or it was turned off from outside.
bool RendererSandboxUnavailable();

// Starts the engine and the renderer of the first browser as soon as the event loop runs (after
// what is already queued), while the window waits to open its first tab; the first browser
// created afterwards takes that renderer. Needs the QApplication.
void StartEngine();

// Closes every browser and releases the engine's profile; the QApplication must still exist.
void CefShutdown();
