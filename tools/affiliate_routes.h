#pragma once
// The maker's affiliate service as the browser uses it, answering signed form POSTs in JSON:
//   POST /tb-session/query      appkey, user_id, sign = md5("velo:<user_id>")
//   POST <base>/get-item-info   appkey, token, sign = md5("velo:<item_id>"), item_id
//   POST <base>/get-privilege   appkey, token, sign = md5("velo:<itemid>&<session_key>&<pid>"),
//                               itemid, session_key, pid
// Any path prefix serves as an API base, so /v1 and /v2 can play primary and fallback.
// Also the service's image host: GET /inner/<name>.png, the item-page button images.
// Control: POST /_control/expire-session makes the current session key invalid until the
// session is queried again.
#include "tools/route_table.h"

void RegisterAffiliateRoutes(RouteTable& routes);
