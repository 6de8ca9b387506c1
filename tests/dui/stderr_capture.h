/*
 * Points file descriptor 2 at an anonymous temporary file from construction until Text or
 * destruction, then puts the saved descriptor back.
 */
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

// Captures what the toolkit writes to standard error while it lives.
class StderrCapture {
public:
    StderrCapture() {
        // Flushes buffered output first, so text written before the capture does not land in the
        // file.
        std::fflush(stderr);
        m_saved = dup(2);
        m_file = std::tmpfile();
        dup2(fileno(m_file), 2);
    }
    ~StderrCapture() { Release(); }
    std::string Text() {
        Release();
        std::rewind(m_file);
        std::string text;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof(buffer), m_file)) text.append(buffer, n);
        return text;
    }

private:
    void Release() {
        // m_saved is -1 once restored, so a later destructor call after Text does nothing.
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    int m_saved = -1;
    FILE* m_file = nullptr;
};
