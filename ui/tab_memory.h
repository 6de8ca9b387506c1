#pragma once
// What the client area remembers of tabs beyond their life: the open tabs on disk (so that a
// killed browser can reopen them), what the last run left open, and the tabs closed in this
// run (latest first). UI thread only.
#include <optional>
#include <string>
#include <vector>

#include "ui/tab_session.h"

class CTabMemory {
public:
    // An empty path keeps nothing on disk (and finds nothing there).
    explicit CTabMemory(std::u16string sessionPath);

    // At start: what the last run left. Reopened at once when that run was cut short (returned
    // here), offered (HasLastSession) when it ended normally.
    std::optional<TabSession> TakeSessionToReopen();
    bool HasLastSession() const { return lastSession_.has_value(); }
    std::optional<TabSession> TakeLastSession();

    // The tabs as they are now, written whole at once (the caller keeps to one write a second).
    void Save(const TabSession& session);
    // The end of the program: the tabs as they are, marked as closed normally.
    void SaveClosed(TabSession session);

    // A closed tab, and the last one closed (with its place), latest first.
    void RememberClosed(SavedTab tab, int index);
    std::optional<std::pair<SavedTab, int>> TakeLastClosed();

private:
    // Tabs closed in a day's work; the oldest are forgotten beyond this.
    static constexpr size_t kMaxClosed = 25;

    CTabSessionFile file_;
    bool persistent_;
    std::optional<TabSession> lastSession_;
    std::vector<std::pair<SavedTab, int>> closed_;
};
