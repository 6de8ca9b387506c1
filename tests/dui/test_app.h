#pragma once
// The application object every toolkit test runs under, created once through the toolkit.
#include <QCoreApplication>

#include "../support/wait_until.h"
#include "paint_manager_ui.h"

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "DuiTest";
    static char* argv[] = {name, nullptr};
    CPaintManagerUI::SetInstance(argc, argv);
}
