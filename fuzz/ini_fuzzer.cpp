// INI files. The input is a file's bytes, then (after zero bytes) a section, a key and a
// value to write. The value written reads back unchanged, and every other key of the file
// keeps its value.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBufferSize = 1 << 20;
constexpr char16_t kAbsent[] = u"\x01absent";

void Require(bool property) {
    if (!property) std::abort();
}

fs::path g_root;

void RemoveRoot() {
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
}

std::vector<std::string> SplitAtZeros(const std::string& input, std::size_t parts) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (out.size() + 1 < parts) {
        std::size_t zero = input.find('\0', start);
        if (zero == std::string::npos) break;
        out.push_back(input.substr(start, zero - start));
        start = zero + 1;
    }
    out.push_back(input.substr(std::min(start, input.size())));
    out.resize(parts);
    return out;
}

// Section and key names from letters, digits and "_": the write under test, not the rules
// for odd names, which the file's own lines exercise.
std::u16string Name(const std::string& bytes, char16_t fallback) {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
    std::u16string name;
    for (unsigned char c : bytes) name += static_cast<char16_t>(kAlphabet[c % 37]);
    return name.empty() ? std::u16string(1, fallback) : name;
}

// A value as the file can hold it: one line, no surrounding blanks, no quotes (a pair of
// them is stripped on reading).
std::u16string Value(const std::string& bytes) {
    std::u16string value;
    for (char16_t c : FromNativePath(bytes)) {
        if (c != u'\n' && c != u'\r' && c != u'\0' && c != u'"' && c != u'\'') value += c;
    }
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; };
    while (!value.empty() && blank(value.back())) value.pop_back();
    std::size_t first = 0;
    while (first < value.size() && blank(value[first])) ++first;
    return value.substr(first);
}

std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

std::u16string Trimmed(std::u16string text) {
    auto blank = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
    };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    return text.substr(first);
}

// The (section, key) pairs a plain reading of the file finds, as candidates to watch.
std::vector<std::pair<std::u16string, std::u16string>> KeysIn(const std::string& file) {
    std::vector<std::pair<std::u16string, std::u16string>> keys;
    std::u16string section;
    std::size_t start = 0;
    while (start < file.size() && keys.size() < 64) {
        std::size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        std::u16string line = Trimmed(FromNativePath(file.substr(start, end - start)));
        start = end + 1;
        if (!line.empty() && line.front() == u'[') {
            section = Trimmed(line.substr(1, line.find(u']') - 1));
        } else if (std::size_t eq = line.find(u'='); eq != std::u16string::npos) {
            keys.emplace_back(section, Trimmed(line.substr(0, eq)));
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/pellora-ini-fuzz-XXXXXX";
    Require(mkdtemp(pattern) != nullptr);
    g_root = pattern;
    std::atexit(RemoveRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts =
        SplitAtZeros(std::string(reinterpret_cast<const char*>(data), size), 4);
    const fs::path file = g_root / "config.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << parts[0];
    const std::u16string path = FromNativePath(file.string());
    const std::u16string section = Name(parts[1], u's');
    const std::u16string key = Name(parts[2], u'k');
    const std::u16string value = Value(parts[3]);

    std::vector<std::pair<std::u16string, std::u16string>> others = KeysIn(parts[0]);
    std::vector<std::u16string> before;
    for (const auto& [s, k] : others) {
        before.push_back(GetPrivateProfileString(s, k, kAbsent, path, kBufferSize));
    }
    Require(WritePrivateProfileString(section, key, value, path));
    Require(GetPrivateProfileString(section, key, kAbsent, path, kBufferSize) == value);
    for (std::size_t i = 0; i < others.size(); ++i) {
        const auto& [s, k] = others[i];
        if (Lower(s) == section && Lower(k) == key) continue;
        Require(GetPrivateProfileString(s, k, kAbsent, path, kBufferSize) == before[i]);
    }
    return 0;
}
