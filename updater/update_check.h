#pragma once
#include <string>

#include "updater/update_view.h"

enum class CheckOutcome {
    kUpdate,  // a newer version exists; its package URL is the session's download URL
    kNewest,  // the installed version is the newest
    kFailed,  // no usable answer: no connection, the deadline, or an answer of the wrong form
};

// Asks the update server whether a version newer than the session's exists, within the
// session's check time-out. The outcome is shown in the tip line, the start button and the
// log. Any thread; the view's calls come from it.
CheckOutcome CheckUpdate(UpdateSession& session, IUpdateView& view);

// The update server's answer body (UTF-8, up to its first zero byte) read as CheckUpdate
// does after the request; the session's download URL is written only for kUpdate. An answer
// whose "version" is not newer than the session's counts as kNewest.
CheckOutcome ReadUpdateAnswer(const std::string& body, UpdateSession& session, IUpdateView& view);
