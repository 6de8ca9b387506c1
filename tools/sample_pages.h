#pragma once
// The pages a marketer browses, as the stand-in serves them:
//   GET /                      the sample items
//   GET /item.htm?id=<item>    an item page, by default of the older layouts: a Taobao item with
//                              a "ul.tb-meta" price block, a Tmall item with "tm-fcs-panel"
//       &layout=2023|2025|none one of today's layouts, rendered by script after the load
//                              event (none: an item gone, no price block); with
//       &hash=<letters/digits> the seed of the hashed class names,
//       &render_ms=<n>         how long after the load event it renders (default 300),
//       &remount_ms=<n>        when the purchase panel is mounted afresh after rendering
//   GET /coupon                where the converted links lead
#include "tools/route_table.h"

void RegisterSamplePageRoutes(RouteTable& routes);
