/*
 * Keeps a list of nested QEventLoops, each tagged with its owning window. A window that goes away
 * ends only its own loops, while a quit ends all of them. A quit that arrives while no loop runs
 * is stored. The next RunModalLoop takes that stored code and returns it at once, without running.
 */
#include "dui/core/internal/modal_loop.h"

#include <QEventLoop>
#include <optional>
#include <vector>

namespace dui {
namespace {

struct Loop {
    HWND owner;
    QEventLoop* loop;
};

std::vector<Loop>& Loops() {
    static std::vector<Loop> loops;
    return loops;
}
std::optional<int> g_pendingQuit;

}  // namespace

int RunModalLoop(HWND owner) {
    // Consuming the pending quit here lets a quit sent before any loop started still end the first
    // loop.
    if (g_pendingQuit) {
        int code = *g_pendingQuit;
        g_pendingQuit.reset();
        return code;
    }
    QEventLoop loop;
    Loops().push_back({owner, &loop});
    int code = loop.exec(QEventLoop::AllEvents);
    auto& loops = Loops();
    // The entry is found by its address rather than taken from the back, so entries left by other
    // loops do not matter.
    for (auto it = loops.begin(); it != loops.end(); ++it) {
        if (it->loop == &loop) {
            loops.erase(it);
            break;
        }
    }
    return code;
}

void EndModalLoopsOf(HWND owner, int code) {
    for (const Loop& entry : Loops()) {
        if (entry.owner == owner) entry.loop->exit(code);
    }
}

void QuitModalLoops(int code) {
    if (Loops().empty()) {
        // Only the latest pending quit is kept; an earlier code is overwritten.
        g_pendingQuit = code;
        return;
    }
    for (const Loop& entry : Loops()) entry.loop->exit(code);
}

}  // namespace dui
