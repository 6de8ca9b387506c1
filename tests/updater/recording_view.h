/*
 * Implements IUpdateView by storing every call: tips, log lines, progress values and installing
 * flags are appended to public vectors, while tip colour, button text and closing overwrite single
 * fields. Tests drive the update logic against it and then read those fields back.
 */
#pragma once
// An updater window stand-in that records what the update logic shows.
#include <mutex>
#include <string>
#include <vector>

#include "updater/update_view.h"

class RecordingView : public IUpdateView {
public:
    void SetTip(const std::u16string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        tips.push_back(text);
    }
    void SetTipColor(uint32_t color) override { tipColor = color; }
    void SetStartButtonText(const std::u16string& text) override { buttonText = text; }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void AppendLog(const std::u16string& line) override {
        std::lock_guard<std::mutex> lock(mutex_);
        log.push_back(line);
    }
    void SetInstalling(bool on) override {
        std::lock_guard<std::mutex> lock(mutex_);
        installing.push_back(on);
    }
    void Close() override { closed = true; }

    // Gives an empty text when no tip has been set, so a check that showed nothing compares equal
    // to u"".
    std::u16string LastTip() const { return tips.empty() ? u"" : tips.back(); }
    bool Logged(const std::u16string& line) const {
        for (const std::u16string& l : log) {
            if (l == line) return true;
        }
        return false;
    }
    bool LoggedStartingWith(const std::u16string& prefix) const {
        for (const std::u16string& l : log) {
            // rfind from position 0 can match only at the start, so this is a starts-with test.
            if (l.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    std::vector<std::u16string> tips;
    std::vector<std::u16string> log;
    std::vector<int> progress;
    std::u16string buttonText;
    // Each SetInstalling, in order.
    std::vector<bool> installing;
    uint32_t tipColor = 0;
    bool closed = false;

private:
    // Taken by SetTip, AppendLog and SetInstalling around their pushes into tips, log and
    // installing.
    std::mutex mutex_;
};
