#pragma once
// The search and shop pages of Taobao and Tmall as the stand-in serves them (under any host
// name: tests reach them as s.taobao.com, shop530000.taobao.com and sample.tmall.com):
//   GET /search?q=<words>          a search page, rendered by script after the load event from
//       &layout=2023|2025          the results it asks for then: 48 cards (four of them ads,
//       &hash=<letters/digits>     one an item the service does not know) of the 2023-24 shape
//       &render_ms=<n>             (default) or of 2025, with the hashes of that seed, asked for
//                                  that long after the load event (default 300); scrolling to
//                                  the end adds 12 more cards at a time, four times
//   GET /shop.htm?layout=classic   a shop page of the older shape: ".J_TItems dl.item[data-id]",
//                                  in the page as it comes
//   GET /shop.htm?layout=2025      a shop page of today's shape ("ProductShelf" with
//       &hash=...&render_ms=...    "cardContainer" cards), rendered by script as a search page
//   GET /list/results?kind=search|shop&page=<n>   the cards of one page of results, as JSON
// See tools/pages/list_pages.js for what the pages offer a test.
#include "tools/route_table.h"

void RegisterListPageRoutes(RouteTable& routes);
