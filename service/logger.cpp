#include "service/logger.h"

#include "platform/files.h"
#include "service/text_utils.h"

CLogger* g_pLogger = nullptr;

CLogger::CLogger(std::u16string_view directory) : directory_(directory) {
    if (!directory_.empty() && directory_.back() != u'/') directory_ += u'/';
}

void CLogger::Write(std::u16string_view line, std::u16string_view path) {
    std::lock_guard<std::mutex> lock(lock_);
    AppendToFile(path, WideToAnsi(line));
}

void LogLine(std::u16string_view message) {
    if (!g_pLogger) return;
    try {
        // Created on every line, so that a log directory removed while running comes back.
        CreateDirectory(g_pLogger->directory());
        std::u16string path = g_pLogger->directory() + u"output_" + DateText() + u".txt";
        std::u16string line = TimeText() + u"  " + std::u16string(message) + u"\r\n";
        g_pLogger->Write(line, path);
    } catch (...) {
        // The caller goes on without its log line.
    }
}
