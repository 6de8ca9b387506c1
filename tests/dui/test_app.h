#pragma once
// The application object every toolkit test runs under, created once through the toolkit.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include "dui/controls/paint_manager_ui.h"

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "DuiTest";
    static char* argv[] = {name, nullptr};
    CPaintManagerUI::SetInstance(argc, argv);
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}
