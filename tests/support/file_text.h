#pragma once
// A file's whole content, as the tests read logs, outputs and /proc entries.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
