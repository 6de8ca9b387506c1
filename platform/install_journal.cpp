/*
 * Turns an install journal into line-based text and back, and checks that target names stay inside
 * the installation. FormatJournal writes a header, an identity line, a state line, one line per
 * step and a closing "end". ParseJournal reverses this and rejects the text when a line lacks its
 * newline, when the header or end marker is wrong, when a field is malformed, or when a name fails
 * IsSafeRelativeName. Names go through the native path encoding and are percent-escaped, so fields
 * split on single blanks.
 */
#include "platform/install_journal.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/codepage.h"
#include "platform/format.h"

namespace {

constexpr char kHeader[] = "PelloraInstallJournal 1";

// Any value other than the two named kinds is written as "none"; OldOf reads back exactly these
// three words and nothing else.
const char* OldName(OldKind old) {
    switch (old) {
        case OldKind::kDirectory:
            return "dir";
        case OldKind::kOther:
            return "other";
        default:
            return "none";
    }
}

std::optional<OldKind> OldOf(std::string_view name) {
    if (name == "none") return OldKind::kNone;
    if (name == "dir") return OldKind::kDirectory;
    if (name == "other") return OldKind::kOther;
    return std::nullopt;
}

// The predicate picks every byte up to the blank, DEL and "%" itself, so no escaped field holds a
// blank and each "%" in it starts an escape.
std::string Escape(std::u16string_view text) {
    return PercentEscape(ToNativePath(text), [](unsigned char byte) {
        return byte <= 0x20 || byte == 0x7F || byte == '%';
    });
}

std::optional<std::u16string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two hex digits must follow: in "a%4" (size 3, "%" at 1) i + 2 is 3, not below the size,
        // so it is rejected. "%00" decodes to NUL, which IsSafeRelativeName then refuses in a
        // name.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            return std::nullopt;
        }
        const std::string hex(text.substr(i + 1, 2));
        out += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
        i += 2;
    }
    return FromNativePath(out);
}

// Splits on each single blank and keeps empty fields: "a  b" gives three fields, and an empty line
// gives one empty field, so fields[0] always exists.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t blank = line.find(' ', start);
        if (blank == std::string_view::npos) blank = line.size();
        fields.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    return fields;
}

}  // namespace

bool IsSafeRelativeName(std::u16string_view name) {
    if (name.empty() || name.front() == u'/' || name.back() == u'/') return false;
    if (name.find(u'\0') != std::u16string_view::npos) return false;
    std::size_t start = 0;
    // Same splitting as Fields, so "a//b" yields an empty part and is refused.
    while (start <= name.size()) {
        std::size_t slash = name.find(u'/', start);
        if (slash == std::u16string_view::npos) slash = name.size();
        const std::u16string_view part = name.substr(start, slash - start);
        if (part.empty() || part == u"." || part == u"..") return false;
        start = slash + 1;
    }
    return true;
}

std::string FormatJournal(const InstallJournal& journal) {
    std::ostringstream out;
    out << kHeader << '\n'
        << "identity " << Escape(journal.identity) << '\n'
        << "state "
        << (journal.state == InstallJournal::State::kCommitting ? "committing" : "preparing")
        << '\n';
    for (const InstallStep& step : journal.steps) {
        // The mode is written in octal and the stream is switched back to decimal. A file line has
        // a fifth field, its source; a directory line has four.
        out << (step.item.directory ? "dir " : "file ") << OldName(step.old) << ' ' << std::oct
            << step.item.mode << std::dec << ' ' << Escape(step.item.name);
        if (!step.item.directory) out << ' ' << Escape(step.item.source);
        out << '\n';
    }
    out << "end\n";
    return out.str();
}

std::optional<InstallJournal> ParseJournal(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Every line must end in a newline: text whose last line has none, or empty text, yields no
    // journal.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) return std::nullopt;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // A journal is written whole before it is used; anything shorter is not one.
    if (lines.size() < 4 || lines.front() != kHeader || lines.back() != "end") return std::nullopt;
    InstallJournal journal;
    const std::vector<std::string_view> identity = Fields(lines[1]);
    const std::vector<std::string_view> state = Fields(lines[2]);
    if (identity.size() != 2 || identity[0] != "identity" || state.size() != 2 ||
        state[0] != "state") {
        return std::nullopt;
    }
    std::optional<std::u16string> name = Unescape(identity[1]);
    if (!name) return std::nullopt;
    journal.identity = *name;
    if (state[1] == "committing") {
        journal.state = InstallJournal::State::kCommitting;
    } else if (state[1] != "preparing") {
        return std::nullopt;
    }
    // Only the lines between the state line and the closing "end" are steps.
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        const std::vector<std::string_view> fields = Fields(lines[i]);
        InstallStep step;
        step.item.directory = fields[0] == "dir";
        // A file names where its new content lies, as an absolute path.
        const std::size_t count = step.item.directory ? 4 : 5;
        if (fields.size() != count || (!step.item.directory && fields[0] != "file")) {
            return std::nullopt;
        }
        if (!step.item.directory) {
            std::optional<std::u16string> source = Unescape(fields[4]);
            if (!source || source->empty() || source->front() != u'/') return std::nullopt;
            step.item.source = *source;
        }
        const std::optional<OldKind> old = OldOf(fields[1]);
        const std::string mode(fields[2]);
        char* end = nullptr;
        const unsigned long bits = std::strtoul(mode.c_str(), &end, 8);
        const bool octal = mode.find_first_not_of("01234567") == std::string::npos;
        name = Unescape(fields[3]);
        if (!old || mode.empty() || !octal || *end != '\0' || bits > 07777 || !name ||
            !IsSafeRelativeName(*name)) {
            return std::nullopt;
        }
        step.old = *old;
        step.item.mode = static_cast<mode_t>(bits);
        step.item.name = *name;
        journal.steps.push_back(std::move(step));
    }
    return journal;
}
