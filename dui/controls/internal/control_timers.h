#pragma once
// Timers of controls (a spinning ring, a caret): UIEVENT_TIMER to the control, independent of
// the window's own WM_TIMER handling. Internal to the toolkit; UI thread only.
#include <QObject>
#include <map>
#include <utility>

#include "dui/core/win_types.h"

class CControlUI;

namespace dui {

class ControlTimers : public QObject {
public:
    bool Set(CControlUI* control, UINT id, UINT elapseMs);
    bool Kill(CControlUI* control, UINT id);
    void KillAll(CControlUI* control);

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    std::map<int, std::pair<CControlUI*, UINT>> m_timers;  // Qt timer id -> control and its id
};

}  // namespace dui
