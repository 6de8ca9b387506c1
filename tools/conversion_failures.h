#pragma once
// One control per cause of a failed link conversion, so that a test can have each cause without
// knowing how the service words it:
//   POST /_control/fail-conversion   cause=session|item|slot|busy|offline|garbage|other
//                                    [times=<n>]
// makes every link conversion on both API bases (/v1 and /v2) fail that way until the next
// /_control/reset (with times, only the next n conversions, each asked of both bases): the session
// refused (also after the refresh), the item in no promotion, the promotion slot refused, too many
// requests (HTTP 429), the connection lost mid-answer, an answer that is no JSON, and a refusal in
// words of the service's own.
#include <httplib.h>

#include "tools/misbehaviour.h"

void RegisterConversionFailureRoutes(httplib::Server& server, Misbehaviour& misbehaviour);
