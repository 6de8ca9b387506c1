#pragma once
#include <string>

#include "updater/update_view.h"

// Asks the update server whether a version newer than the session's exists. True when
// one does: its package URL is then the session's download URL. The outcome is shown in
// the tip line, the start button and the log.
bool CheckUpdate(UpdateSession& session, IUpdateView& view);

// The update server's answer body (UTF-8, up to its first zero byte) read as CheckUpdate
// does after the request; the session's download URL is written only when it returns true.
bool ReadUpdateAnswer(const std::string& body, UpdateSession& session, IUpdateView& view);
