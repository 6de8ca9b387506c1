#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_descriptor.h"
#include "platform/files.h"

namespace {

// Serialises read-modify-write cycles of this process.
std::mutex g_iniLock;

const std::string kUtf8Bom = "\xEF\xBB\xBF";

struct Line {
    std::string raw;  // bytes as in the file, without the line feed
    std::u16string text;
};

struct IniDocument {
    bool utf8 = false;
    bool endsWithNewline = true;
    std::vector<Line> lines;
};

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

// The section name of a "[name]" line.
std::optional<std::u16string_view> SectionName(std::u16string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != u'[') return std::nullopt;
    std::size_t close = line.find(u']');
    if (close == std::u16string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

bool KeyOf(std::u16string_view line, std::u16string_view& key, std::u16string_view& value) {
    std::size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

IniDocument Parse(const std::string& bytes) {
    IniDocument doc;
    std::string_view data(bytes);
    if (data.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        doc.utf8 = true;
        data.remove_prefix(kUtf8Bom.size());
    }
    CodePage cp = doc.utf8 ? CodePage::Utf8 : CodePage::Ansi;
    doc.endsWithNewline = data.empty() || data.back() == '\n';
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string_view::npos) end = data.size();
        std::string raw(data.substr(start, end - start));
        doc.lines.push_back({raw, MultiByteToWide(cp, raw)});
        start = end + 1;
    }
    return doc;
}

struct Location {
    std::optional<std::size_t> section;  // index of the "[section]" line
    std::optional<std::size_t> key;      // index of the key's line
    std::size_t lastContent = 0;         // last non-blank line of the section
};

Location Find(const IniDocument& doc, std::u16string_view section, std::u16string_view key) {
    Location loc;
    bool inSection = false;
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        std::u16string_view text = doc.lines[i].text;
        if (auto name = SectionName(text)) {
            if (inSection) break;
            inSection = SameName(*name, Trim(section));
            if (inSection) loc.section = loc.lastContent = i;
            continue;
        }
        if (!inSection) continue;
        if (!Trim(text).empty()) loc.lastContent = i;
        std::u16string_view k, v;
        if (KeyOf(text, k, v) && SameName(k, Trim(key))) {
            loc.key = i;
            break;
        }
    }
    return loc;
}

std::optional<IniDocument> Load(std::u16string_view path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return Parse(*bytes);
}

// The file as it is before a write: its bytes, and the mode and owner the new file keeps.
struct Current {
    std::string bytes;
    std::optional<struct stat> status;  // none when there is no file yet
};

// Any failure but "no such file" keeps the file from being written, so that a file that
// cannot be read is never replaced by one that lacks what it held. errno tells why.
std::optional<Current> ReadCurrent(const std::string& path) {
    Current current;
    CFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return current;
        return std::nullopt;
    }
    struct stat status {};
    if (fstat(file.get(), &status) != 0) return std::nullopt;
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }
    current.status = status;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        current.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return current;
}

// Writes the bytes into a new file beside `path`, flushed to the disk, with the mode and
// owner of the file it replaces, and renames it over `path`. A writer that fails leaves
// `path` as it was.
bool ReplaceFile(const std::string& path, int directory, const Current& current,
                 std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = path + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
        // A new file gets the mode the umask leaves; an existing file's mode is copied below.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    CFileDescriptor file(fd);
    bool ok = WriteFully(fd, bytes);
    if (ok && current.status) {
        ok = fchmod(fd, current.status->st_mode & 07777) == 0;
        // Only a privileged writer can give the file back to its owner; others own it anyway.
        if (ok && (current.status->st_uid != geteuid() || current.status->st_gid != getegid())) {
            (void)fchown(fd, current.status->st_uid, current.status->st_gid);
        }
    }
    ok = ok && fsync(fd) == 0;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
        return false;
    }
    fsync(directory);
    return true;
}

bool HoldsLineBreak(std::u16string_view text) {
    return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::u16string GetPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view defaultValue, std::u16string_view path,
                                       std::size_t bufferSize) {
    if (bufferSize == 0) return {};
    std::u16string result(defaultValue);
    std::optional<IniDocument> doc;
    {
        std::lock_guard<std::mutex> lock(g_iniLock);
        doc = Load(path);
    }
    if (doc) {
        Location loc = Find(*doc, section, key);
        std::u16string_view k, v;
        if (loc.key && KeyOf(doc->lines[*loc.key].text, k, v)) {
            if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') &&
                v.back() == v.front()) {
                v = v.substr(1, v.size() - 2);
            }
            result = std::u16string(v);
        }
    }
    if (result.size() > bufferSize - 1) result.resize(bufferSize - 1);
    return result;
}

bool WritePrivateProfileString(std::u16string_view section, std::u16string_view key,
                               std::u16string_view value, std::u16string_view path) {
    // A line break would end the line early and write what follows as lines of their own.
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) {
        errno = EINVAL;
        return false;
    }
    const std::string native = ToNativePath(path);
    std::lock_guard<std::mutex> lock(g_iniLock);
    // Writers in other processes wait for each other on the directory, so that none
    // replaces the file with a copy that lacks what the other has just written.
    CFileDescriptor directory(
        open(DirectoryOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0 || flock(directory.get(), LOCK_EX) != 0) return false;
    std::optional<Current> current = ReadCurrent(native);
    if (!current) return false;

    IniDocument doc = current->status ? Parse(current->bytes) : IniDocument{};
    CodePage cp = doc.utf8 ? CodePage::Utf8 : CodePage::Ansi;
    auto makeLine = [cp](std::u16string text) {
        return Line{WideToMultiByte(cp, text) + "\r", text};
    };
    Line keyLine = makeLine(std::u16string(key) + u"=" + std::u16string(value));

    Location loc = Find(doc, section, key);
    if (loc.key) {
        doc.lines[*loc.key] = keyLine;
    } else if (loc.section) {
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(loc.lastContent + 1),
                         keyLine);
    } else {
        doc.lines.push_back(makeLine(u"[" + std::u16string(section) + u"]"));
        doc.lines.push_back(keyLine);
        doc.endsWithNewline = true;
    }

    std::string out = doc.utf8 ? kUtf8Bom : std::string();
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        out += doc.lines[i].raw;
        if (i + 1 < doc.lines.size() || doc.endsWithNewline) out += '\n';
    }
    // Nothing to change: the file is left as it is.
    if (current->status && out == current->bytes) return true;
    return ReplaceFile(native, directory.get(), *current, out);
}
