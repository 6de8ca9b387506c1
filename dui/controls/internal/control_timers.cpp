/*
 * Maps Qt timer ids to a control and that control's own timer id, and delivers each tick to the
 * control as a UIEVENT_TIMER event with its id in wParam.
 */
#include "dui/controls/internal/control_timers.h"

#include <QTimerEvent>

#include "dui/controls/control_ui.h"

namespace dui {

bool ControlTimers::Set(CControlUI* control, UINT id, UINT elapseMs) {
    // Setting an id again restarts it with the new interval instead of adding a second Qt timer.
    Kill(control, id);
    int qtId = startTimer(static_cast<int>(elapseMs));
    // startTimer gives 0 when Qt cannot start the timer.
    if (qtId == 0) return false;
    m_timers[qtId] = {control, id};
    return true;
}

bool ControlTimers::Kill(CControlUI* control, UINT id) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.first == control && it->second.second == id) {
            killTimer(it->first);
            m_timers.erase(it);
            return true;
        }
    }
    return false;
}

void ControlTimers::KillAll(CControlUI* control) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->second.first == control) {
            killTimer(it->first);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void ControlTimers::timerEvent(QTimerEvent* e) {
    auto it = m_timers.find(e->timerId());
    // A tick for an id that is no longer in the map is dropped.
    if (it == m_timers.end()) return;
    TEventUI event;
    event.Type = UIEVENT_TIMER;
    event.pSender = it->second.first;
    event.wParam = it->second.second;
    it->second.first->Event(event);
}

}  // namespace dui
