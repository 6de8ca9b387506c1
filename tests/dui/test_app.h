#pragma once
// The application object every toolkit test runs under, created once through the toolkit.
#include <QCoreApplication>

#include "dui/controls/paint_manager_ui.h"
#include "tests/support/wait_until.h"

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "DuiTest";
    static char* argv[] = {name, nullptr};
    CPaintManagerUI::SetInstance(argc, argv);
}
