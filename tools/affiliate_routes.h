#pragma once
// The maker's affiliate service as the browser uses it, answering signed form POSTs in JSON:
//   POST /tb-session/query      appkey, user_id, sign = md5("velo:<user_id>")
//   POST <base>/get-item-info   appkey, token, sign = md5("velo:<item_id>"), item_id
//   POST <base>/get-privilege   appkey, token, sign = md5("velo:<itemid>&<session_key>&<pid>"),
//                               itemid, session_key, pid
// Any path prefix serves as an API base, so /v1 and /v2 can play primary and fallback.
// Pages: GET / (sample items), GET /item.htm?id=<item> (a Taobao-like item page with a
// "ul.tb-meta" block), GET /coupon (where the converted links lead).
// Control: POST /_control/expire-session makes the current session key invalid until the
// session is queried again.
#include "tools/route_table.h"

void RegisterAffiliateRoutes(RouteTable& routes);
