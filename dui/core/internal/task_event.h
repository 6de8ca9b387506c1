#pragma once
// A task on its way to a window's UI thread (PostTask). Internal to the toolkit.
#include <QEvent>
#include <functional>

namespace dui {

inline const QEvent::Type kTaskEventType = static_cast<QEvent::Type>(QEvent::User + 0x401);

// Destroying the event without running the task frees what the task captured.
class TaskEvent : public QEvent {
public:
    explicit TaskEvent(std::function<void()> work)
        : QEvent(kTaskEventType), task(std::move(work)) {}

    std::function<void()> task;
};

}  // namespace dui
