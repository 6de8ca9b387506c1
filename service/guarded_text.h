#pragma once
#include <mutex>
#include <string>
#include <string_view>

// A text that one thread writes while others read it; reads take a copy.
class CGuardedText {
public:
    void Set(std::u16string_view text) {
        std::lock_guard<std::mutex> lock(lock_);
        text_ = text;
    }
    std::u16string Get() const {
        std::lock_guard<std::mutex> lock(lock_);
        return text_;
    }

private:
    mutable std::mutex lock_;
    std::u16string text_;
};
