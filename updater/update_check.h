#pragma once
#include "update_view.h"

// Asks the update server whether a version newer than the session's exists. True when
// one does: its package URL is then the session's download URL. The outcome is shown in
// the tip line, the start button and the log.
bool CheckUpdate(UpdateSession& session, IUpdateView& view);
