/*
 * Wraps a CTabSessionFile: the constructor reads the last run's session once, the Take methods
 * hand it out and clear it, and the list of closed tabs lives only in memory.
 */
#include "ui/tab_memory.h"

CTabMemory::CTabMemory(std::u16string sessionPath)
    : file_(sessionPath), persistent_(!sessionPath.empty()) {
    if (!persistent_) return;
    std::optional<TabSession> last = file_.Load();
    // A session with no tabs is treated as none.
    if (last && !last->tabs.empty()) lastSession_ = std::move(last);
}

std::optional<TabSession> CTabMemory::TakeSessionToReopen() {
    // A normally closed session stays here for HasLastSession and TakeLastSession.
    if (!lastSession_ || lastSession_->closedNormally) return std::nullopt;
    std::optional<TabSession> session = std::move(lastSession_);
    lastSession_.reset();
    return session;
}

std::optional<TabSession> CTabMemory::TakeLastSession() {
    std::optional<TabSession> session = std::move(lastSession_);
    lastSession_.reset();
    return session;
}

void CTabMemory::Save(const TabSession& session) {
    if (persistent_) file_.Save(session);
}

void CTabMemory::SaveClosed(TabSession session) {
    if (!persistent_) return;
    session.closedNormally = true;
    file_.Save(session);
}

void CTabMemory::RememberClosed(SavedTab tab, int index) {
    // At kMaxClosed the oldest entry, at the front, goes; the latest is at the back.
    if (closed_.size() >= kMaxClosed) closed_.erase(closed_.begin());
    closed_.emplace_back(std::move(tab), index);
}

std::optional<std::pair<SavedTab, int>> CTabMemory::TakeLastClosed() {
    if (closed_.empty()) return std::nullopt;
    std::pair<SavedTab, int> last = std::move(closed_.back());
    closed_.pop_back();
    return last;
}
