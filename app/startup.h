#pragma once
// The steps of the browser's start-up that need neither the engine nor a window.
#include <chrono>
#include <string>
#include <string_view>

#include "ui/browser_settings.h"

// The data directory: the application-data folder (or "/" when it is unknown) with
// exactly one "/" before "PelloraExplorer/".
std::u16string DataDirectoryFor(std::u16string base);

// Sets the data, installation, temporary, cache and log directories and creates the
// missing data and temporary directories, one level each.
void PrepareDirectories();
// Removes old program logs and request traces, then creates the program log and writes the
// start entries.
void OpenProgramLog();
// Removes the program logs and request traces in the directory that were last written more
// than 30 days before `now`; other files stay.
void RemoveOldLogs(const std::u16string& logDir, std::chrono::system_clock::time_point now);
// Records the version in config.cfg, reads the account, the service settings, the promotion
// text's template, the history's days and the list badges' settings; returns what the browser
// window needs of them.
BrowserSettings LoadConfiguration();
// [History] days: a whole number of days from 1 on; anything else (empty, 0, a negative number,
// words) keeps the default of 365, so that a slip never empties the history.
int HistoryDays(std::u16string_view configured);
// [List] cache_minutes: how long a list page's answer serves again, a whole number of minutes
// from 1 on; anything else keeps the default of 30.
int ListCacheMinutes(std::u16string_view configured);
// The updater's path and its "ver=...&auto=1" command line; the path stays out of the settings
// when [Update] autocheck is "0".
void PrepareUpdaterCommand(BrowserSettings& settings);
