#pragma once

class CFrameWnd;

// The browser's whole run; returns only on the early paths, otherwise ends the process.
int BrowserMain(int argc, char** argv);

// The start-up that follows the engine's sub-process check: engine, application object, skin,
// directories, program log, configuration, then the frame, created hidden and centred (so that
// it does not jump when it is shown) and set as the main window. The frame lives as long as
// the process; so must argc, which the application object keeps a reference to.
CFrameWnd* StartBrowserWindow(int& argc, char** argv);
