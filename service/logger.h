#pragma once
// The program log: "output_<date>.txt" in the log directory, one line per entry.
#include <mutex>
#include <string>
#include <string_view>

class CLogger {
public:
    // The directory must not be empty; a "/" is appended when it lacks one.
    explicit CLogger(std::u16string_view directory);

    const std::u16string& directory() const { return directory_; }

    // Appends the line, converted to the ANSI code page, to the file. A file that cannot
    // be opened loses the line silently.
    void Write(std::u16string_view line, std::u16string_view path);

private:
    std::u16string directory_;
    std::mutex lock_;
};

// The process-wide program log; null until start-up creates it.
extern CLogger* g_pLogger;

// Appends "time  message\r\n" to today's file of the program log. Never throws.
void LogLine(std::u16string_view message);
