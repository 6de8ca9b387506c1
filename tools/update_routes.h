#pragma once
// The maker's update server as the updater uses it:
//   GET /pellora-explorer?v=<version>&t=<ticks>   {"status":200} when the version is the
//       newest, else {"status":201,"text":<notes>,"downurl":<package URL on this server>}
//   GET /pellora-explorer/packages/<name>          the sample packages:
//       pellora-update.zip  nested directories, an empty directory and a newer Update
//                           (the Update beside this program with a version mark appended)
//       pellora-setup.sh    an installer script that leaves "pellora-setup.done" beside itself
//   GET /pellora-explorer/slow/<name>              the same packages, dripped out slowly
//   GET /pellora-explorer/hop/<n>?<query>          n redirects, then the check's answer
//   GET /pellora-explorer/huge                     a 10 MB JSON answer
//   GET /pellora-explorer/deep                     half a million nested arrays, never closed
// With the test controls a test makes the check misbehave, for example:
//   path=/pellora-explorer body=<html>              not JSON
//   path=/pellora-explorer body={"status":"201"}    status as a string
//   path=/pellora-explorer redirect=/pellora-explorer/hop/2   a redirect chain
//   path=/pellora-explorer redirect=/pellora-explorer         a redirect loop
//   path=/pellora-explorer/packages/pellora-update.zip status=404
#include "route_table.h"

// The newest version the stand-in knows.
extern const char kNewestVersion[];

void RegisterUpdateRoutes(RouteTable& routes);
