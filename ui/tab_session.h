#pragma once
// The open tabs, kept on disk so that a browser that was killed or crashed can reopen them, and
// one that was closed can offer to. One JSON file in the data directory, written whole at once.
// Free of windows and the engine: a tab's history travels as the engine's opaque bytes.
#include <optional>
#include <string>
#include <vector>

struct SavedTab {
    std::u16string url;
    std::u16string title;
    std::string history;  // the engine's back/forward history; empty when there is none
};

struct TabSession {
    std::vector<SavedTab> tabs;
    int current = 0;
    // True once the program ended by its close button or a signal; a session that is still
    // "open" at the next start was cut short.
    bool closedNormally = false;
};

// The session as the file holds it (the history as Base64), and back; nothing for a file that
// is not one.
std::string SessionToJson(const TabSession& session);
std::optional<TabSession> SessionFromJson(const std::string& json);

class CTabSessionFile {
public:
    explicit CTabSessionFile(std::u16string path) : path_(std::move(path)) {}

    std::optional<TabSession> Load() const;
    // False when it could not be written; the file then holds what it held before.
    bool Save(const TabSession& session) const;

private:
    std::u16string path_;
};
