#pragma once
// Small helpers the updater's tests share for texts and files.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/codepage.h"

// UTF-8 to the wide text the updater works with.
inline std::u16string U16(const std::string& text) { return FromNativePath(text); }

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
