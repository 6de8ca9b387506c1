/*
 * Turns SIGTERM and SIGINT into a posted WM_END_PROGRAM. The handler writes a byte to a pipe, and
 * a Qt notifier watches its read end on the UI thread.
 */
#include "app/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "dui/core/window_api.h"
#include "ui/ui_messages.h"

namespace {

int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the UI thread reads the pipe.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(g_signalPipe[1], &byte, 1);
}

}  // namespace

void EndOnTerminationSignals(HWND window) {
    // Without the pipe no handler is installed, and the signals keep their default action.
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [window] {
        char byte = 0;
        // Draining stops at the empty non-blocking pipe, so signals that came together give one
        // post.
        while (read(g_signalPipe[0], &byte, 1) > 0) {
        }
        PostMessage(window, WM_END_PROGRAM, 0, 0);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
