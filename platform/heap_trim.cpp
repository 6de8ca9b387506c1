#include "platform/heap_trim.h"

#include <malloc.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Trimmer {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<Clock::time_point> due;
    bool running = false;
};

// Lives to the end of the process, as does its thread.
Trimmer& TheTrimmer() {
    static Trimmer* trimmer = new Trimmer;
    return *trimmer;
}

[[noreturn]] void TrimWhenDue(Trimmer& trimmer) {
    std::unique_lock<std::mutex> hold(trimmer.lock);
    for (;;) {
        trimmer.changed.wait(hold, [&trimmer] { return trimmer.due.has_value(); });
        // A later call moves the time on; the trim waits for the last one.
        while (trimmer.due && Clock::now() < *trimmer.due) {
            const Clock::time_point until = *trimmer.due;
            trimmer.changed.wait_until(hold, until);
        }
        trimmer.due.reset();
        hold.unlock();
        malloc_trim(0);
        hold.lock();
    }
}

}  // namespace

void ReturnFreeHeapSoon(std::chrono::milliseconds delay) {
    Trimmer& trimmer = TheTrimmer();
    {
        std::lock_guard<std::mutex> hold(trimmer.lock);
        trimmer.due = Clock::now() + delay;
        if (!trimmer.running) {
            trimmer.running = true;
            std::thread([&trimmer] { TrimWhenDue(trimmer); }).detach();
        }
    }
    trimmer.changed.notify_one();
}
