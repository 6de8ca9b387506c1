#pragma once
// Bounded waiting for the tests that run an event loop: the loop keeps running until the
// condition holds or the time is up.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// Whether the condition held in time. Events are handled as they come (the engine's own
// work runs through them and would crawl if the wait slept between passes), and the condition
// is asked after each batch; a timer wakes the wait at least every 10 ms, for what changes
// without an event (a file, a process).
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(10);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Handles events for the time given, so that what is queued (a late delivery, an animation)
// has run.
inline void RunEventsFor(int ms) {
    WaitUntil([] { return false; }, ms);
}
