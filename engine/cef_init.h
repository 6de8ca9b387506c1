#pragma once
// Start and stop of the engine. The order in a program's entry: CefExecuteProcess before
// anything else, InitCef before the QApplication exists, CefShutdown after the last window.
#include "cef_v8_handler_ex.h"

// A process started by the engine with its sub-process switches (renderer, GPU...) is run here
// to its end and its exit code returned. -1 for the program's own process.
int CefExecuteProcess(int argc, char** argv);

// Prepares the engine: the program itself as the engine's sub-process program, its switches
// (the program's own command line is never given to the engine), storage under
// "PelloraExplorer/Webkit/" in the application-data folder, the attributes Qt needs before its
// application object, and "ComSpec". The message box shows what page scripts hand to
// app.jsInvokeCPlusPlus.
void InitCef(ScriptMessageBox showMessage = &ShowScriptMessageBox);

// Closes every browser and releases the engine's profile; the QApplication must still exist.
void CefShutdown();
