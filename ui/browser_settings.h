#pragma once
// What the browser window takes from start-up: read once by the entry from config.cfg and the
// folders, then handed to the frame, which passes on what each part needs.
#include <string>

struct BrowserSettings {
    std::u16string version;    // the program version, "1.00"
    std::u16string home;       // first tab, "主页" button
    std::u16string imageBase;  // scheme and host of the item-page button images
    // How long an item page may take to show its price block before its buttons go into a card.
    int itemPageAnchorWaitMs = 15000;
    std::u16string dataDir;  // ends in "/"
    std::u16string tempDir;  // ends in "/"
    // [Promote] template as config.cfg holds it (PromotionTemplate reads it); empty: the default.
    std::u16string promotionTemplate;
    // The history's file; empty keeps no history. Rows older than historyDays go at start.
    std::u16string historyPath;
    int historyDays = 365;
    // The list pages' badges: on or off ([List] badges), and how long an answer counts
    // ([List] cache_minutes).
    bool listBadges = true;
    int listCacheMinutes = 30;
    // config.cfg, where the badges' switch is remembered; empty remembers nothing.
    std::u16string configPath;
    // The updater started once a few seconds after the first tab; an empty path starts nothing.
    std::u16string updaterPath;
    std::u16string updaterParams;
    int updaterDelayMs = 5000;
};
