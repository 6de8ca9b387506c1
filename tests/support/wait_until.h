#pragma once
// Bounded waiting for the tests that run an event loop: the loop keeps running until the
// condition holds or the time is up.
#include <QtCore/qtestsupport_core.h>

#include <functional>

// Whether the condition held in time.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    return QTest::qWaitFor(condition, timeoutMs);
}
