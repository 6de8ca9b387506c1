#pragma once
// The maker's update server as the updater uses it:
//   GET /pellora-explorer?v=<version>&t=<ticks>   {"status":200} when the version is the
//       newest, else {"status":201,"text":<notes>,"downurl":<package URL on this server>,
//       "version":"1.01","size":<bytes>,"sha256":<hex>,"signature":<Base64>,
//       "version_signature":<Base64>} for pellora-update.zip, both signed with the test key
//       update_signing_test_key.pem (the version signature over
//       "pellora-update-version\n<version>\n<sha256>")
//   GET /pellora-explorer/answer/<shape>?v=<version>   the same answer made up otherwise
//       (the facts are always those of pellora-update.zip):
//       signed           as above
//       bare             without size, sha256 and signature
//       unsigned         without signature
//       cut, flipped     the URL serves the zip cut in half, or with one byte changed
//       other-file       the URL serves pellora-setup.sh
//       foreign-key      signed with a key made for this run, which no updater knows
//       other-signature  the file signature of pellora-setup.sh
//       replayed         names version 9.99 with the version signature made for 1.01
//       downgrade        names and signs version 1.00
//   GET /pellora-explorer/damaged/(cut|flipped)/<name>   a damaged copy of a package
//   GET /pellora-explorer/packages/<name>          the sample packages:
//       pellora-update.zip  nested directories, an empty directory and a newer Update
//                           (the Update beside this program with a version mark appended)
//       pellora-setup.sh    an installer script that leaves "pellora-setup.done" beside itself
//   GET /pellora-explorer/slow/<name>              the same packages, dripped out slowly
//   GET /pellora-explorer/hop/<n>?<query>          n redirects, then the check's answer
//   GET /pellora-explorer/huge                     a 10 MB JSON answer
//   GET /pellora-explorer/deep                     half a million nested arrays, never closed
//   GET /pellora-explorer/drip                     {"status":200} after 300 blanks, one byte
//                                                  every 200 ms
// With the test controls a test makes the check misbehave, for example:
//   path=/pellora-explorer body=<html>              not JSON
//   path=/pellora-explorer body={"status":"201"}    status as a string
//   path=/pellora-explorer redirect=/pellora-explorer/hop/2   a redirect chain
//   path=/pellora-explorer redirect=/pellora-explorer         a redirect loop
//   path=/pellora-explorer/packages/pellora-update.zip status=404
//   path=/pellora-explorer redirect=/pellora-explorer/answer/cut   another answer shape
#include "tools/route_table.h"

// The newest version the stand-in knows.
extern const char kNewestVersion[];

void RegisterUpdateRoutes(RouteTable& routes);
