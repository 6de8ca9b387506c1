/*
 * Keeps the trace directory and the debug-mode text as globals behind one mutex. When debug mode
 * is on, it appends timestamped lines to a daily file. The setters and Copy take the lock, so a
 * reader always gets a whole string even while start-up writes.
 */
#include "service/request_trace.h"

#include <mutex>

#include "platform/files.h"
#include "platform/thread_id.h"
#include "service/text_utils.h"

namespace {

std::mutex g_settingsLock;
std::u16string g_traceDirectory;
std::u16string g_debugMode;

std::u16string Copy(const std::u16string& value) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    // The copy is made while the lock is held and returned after it is released.
    return value;
}

}  // namespace

void SetTraceDirectory(std::u16string_view directory) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_traceDirectory = directory;
}

void SetDebugMode(std::u16string_view mode) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_debugMode = mode;
}

std::u16string TraceDirectory() { return Copy(g_traceDirectory); }

// A case-insensitive substring test on ASCII letters: "Debug", "DEBUG_LOG" and "mydebug" all turn
// tracing on.
bool IsDebugMode() { return ToLower(Copy(g_debugMode)).find(u"debug") != std::u16string::npos; }

void Trace(std::u16string_view message) { Trace(TraceDirectory(), message); }

void Trace(std::u16string_view directory, std::u16string_view message) {
    try {
        if (!IsDebugMode()) return;
        // The directory is joined without a separator, so it must already end with one.
        std::u16string path = std::u16string(directory) + u"request_" + DateText() + u".txt";
        std::u16string line = FormatText(u"%s [%X] %s\r\n", TimeText(), CurrentThreadId(), message);
        AppendToFile(path, WideToAnsi(line));
    } catch (...) {
        // A lost trace line must not disturb the request it describes.
    }
}
