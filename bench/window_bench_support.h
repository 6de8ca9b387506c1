#pragma once
// What the benchmarks of the browser's own window against the stand-in service share.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <string>

#include "ui/browser_settings.h"
#include "ui/tab_info.h"

class QWebEnginePage;

QWebEnginePage* PageOf(TabInfo& tab);
// The script's result in the page's main world. The engine may answer after its caller has
// moved on: the answer goes to state of its own.
QVariant RunScript(QWebEnginePage& page, const QString& script);
// Ends the benchmark with the message.
[[noreturn]] void Fail(const QString& what);

// "127.0.0.1:<port>"
std::u16string HostOf(int port);
// Every API base of the service (session, primary, fallback) on the port.
void UseService(int port);

// Starts the engine, opens the browser's window with the settings and waits until its first
// tab has its page and a conversion of the item works (the session thread has run); that tab.
TabInfo& OpenBenchWindow(int argc, char** argv, const BrowserSettings& settings, int64_t item);
// Runs the script in the main world of every document the page loads, before its own scripts.
void AddProbe(QWebEnginePage& page, const char* source);
