/*
 * Formats wide text from a typed argument list. Run walks the format, copying plain units, parsing
 * each "%" directive into a Spec and taking arguments in order through Next. Emit sends text to
 * EmitText and numbers to EmitNumber, which rebuilds a narrow printf directive for snprintf. Every
 * write goes through Put, which stops at max_ units, and Run stops once the output is full.
 * PercentEscape stands apart and works on bytes.
 */
#include "platform/format.h"

#include <cstdio>

#include "platform/codepage.h"

long long FormatArg::AsSigned() const {
    // A floating or text argument gives 0 here; only AsDouble reads d_.
    switch (kind_) {
        case Kind::Signed:
            return i_;
        case Kind::Unsigned:
            return static_cast<long long>(u_);
        default:
            return 0;
    }
}

unsigned long long FormatArg::AsUnsigned() const {
    switch (kind_) {
        case Kind::Signed:
            return static_cast<unsigned long long>(i_);
        case Kind::Unsigned:
            return u_;
        default:
            return 0;
    }
}

double FormatArg::AsDouble() const {
    switch (kind_) {
        case Kind::Signed:
            return static_cast<double>(i_);
        case Kind::Unsigned:
            return static_cast<double>(u_);
        case Kind::Floating:
            return d_;
        default:
            return 0;
    }
}

namespace {

// A floating-point value has no integer of its own (NaN, or beyond 64 bits); given where an
// integer is wanted it is a mismatched argument.
bool IsInteger(const FormatArg& a) {
    return a.kind() == FormatArg::Kind::Signed || a.kind() == FormatArg::Kind::Unsigned;
}

bool IsFloatingConversion(char conversion) {
    return conversion == 'f' || conversion == 'e' || conversion == 'E' || conversion == 'g' ||
           conversion == 'G';
}

struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    bool wide64 = false;  // ll or I64
    char conversion = 0;
};

class Formatter {
public:
    Formatter(std::size_t maxUnits, const FormatArg* args, std::size_t count)
        : max_(maxUnits), args_(args), count_(count) {}

    void Run(std::u16string_view format) {
        for (std::size_t i = 0; i < format.size() && !Full();) {
            char16_t c = format[i];
            if (c != u'%') {
                Put(c);
                ++i;
                continue;
            }
            Spec spec;
            std::size_t j = ParseSpec(format, i + 1, spec);
            // For "%5q", parsing stops before the "q", so "%5" is printed here and the "q" then
            // prints as ordinary text.
            if (spec.conversion == 0) {
                // An unknown or unfinished directive prints as it stands.
                Put(format.substr(i, j - i));
                i = j;
                continue;
            }
            Emit(spec);
            i = j;
        }
    }

    std::u16string Take() { return std::move(out_); }

private:
    bool Full() const { return out_.size() >= max_; }

    void Put(char16_t c) {
        if (!Full()) out_ += c;
    }
    void Put(std::u16string_view s) {
        // Put(char16_t) checks Full and this overload appends at most room units, so out_ never
        // grows past max_ and room cannot wrap below zero.
        std::size_t room = max_ - out_.size();
        out_.append(s.substr(0, room));
    }

    // Each call consumes one argument. After the last it gives null, which makes the directive
    // print nothing.
    const FormatArg* Next() { return next_ < count_ ? &args_[next_++] : nullptr; }

    std::size_t ParseSpec(std::u16string_view f, std::size_t i, Spec& spec) {
        while (i < f.size() &&
               std::u16string_view(u"-+ #0").find(f[i]) != std::u16string_view::npos) {
            spec.flags += static_cast<char>(f[i++]);
        }
        spec.width = ParseNumber(f, i);
        if (i < f.size() && f[i] == u'.') {
            ++i;
            spec.precision = ParseNumber(f, i);
            // A "." without digits means precision 0, as in printf.
            if (spec.precision < 0) spec.precision = 0;
        }
        if (f.substr(i, 3) == u"I64") {
            spec.wide64 = true;
            i += 3;
        } else if (f.substr(i, 2) == u"ll") {
            spec.wide64 = true;
            i += 2;
        } else if (i < f.size() && (f[i] == u'l' || f[i] == u'w')) {
            ++i;
        } else if (i < f.size() && f[i] == u'h') {
            ++i;
        }
        if (i < f.size() &&
            std::u16string_view(u"sScdiuxXofeEgG%").find(f[i]) != std::u16string_view::npos) {
            spec.conversion = static_cast<char>(f[i++]);
        }
        return i;
    }

    int ParseNumber(std::u16string_view f, std::size_t& i) {
        if (i < f.size() && f[i] == u'*') {
            ++i;
            const FormatArg* a = Next();
            long long v = a && IsInteger(*a) ? a->AsSigned() : 0;
            // A "*" takes the next argument. A non-integer counts as 0, a negative one as 0 rather
            // than as left alignment, and anything over 100000 as 100000.
            return v < 0 ? 0 : static_cast<int>(v > 100000 ? 100000 : v);
        }
        // -1 means that no width or precision was given.
        if (i >= f.size() || f[i] < u'0' || f[i] > u'9') return -1;
        long long v = 0;
        while (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
            v = v * 10 + (f[i++] - u'0');
            // Clamping inside the loop keeps v from overflowing on long runs of digits.
            if (v > 100000) v = 100000;
        }
        return static_cast<int>(v);
    }

    void Pad(std::u16string_view body, const Spec& spec) {
        std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
        bool left = spec.flags.find('-') != std::string::npos;
        // Width counts UTF-16 units: body "ab" with width 5 gets 3 spaces, before it, or after it
        // with "-".
        std::size_t fill = body.size() < width ? width - body.size() : 0;
        if (!left) Put(std::u16string(fill, u' '));
        Put(body);
        if (left) Put(std::u16string(fill, u' '));
    }

    void EmitText(std::u16string text, const Spec& spec) {
        if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision)) {
            text.resize(static_cast<std::size_t>(spec.precision));
        }
        Pad(text, spec);
    }

    void EmitNumber(const Spec& spec, const FormatArg& a) {
        // Flags, width and precision go to snprintf unchanged, so numbers are padded by snprintf
        // rather than by Pad.
        std::string fmt = "%" + spec.flags;
        if (spec.width >= 0) fmt += std::to_string(spec.width);
        if (spec.precision >= 0) fmt += "." + std::to_string(spec.precision);
        std::string text;
        char conv = spec.conversion;
        if (IsFloatingConversion(conv)) {
            fmt += conv;
            text = Print(fmt, a.AsDouble());
        } else if (conv == 'd' || conv == 'i') {
            fmt += "lld";
            // Without ll or I64 only the low 32 bits count, read as signed: -1 stays -1, and
            // 4294967296 (2^32) prints 0.
            long long v = spec.wide64 ? a.AsSigned()
                                      : static_cast<int>(static_cast<unsigned>(a.AsUnsigned()));
            text = Print(fmt, v);
        } else {
            fmt += "ll";
            fmt += conv;
            // Unsigned conversions likewise keep only the low 32 bits: 4294967301 (2^32 + 5)
            // prints 5 with %u.
            unsigned long long v =
                spec.wide64 ? a.AsUnsigned() : static_cast<unsigned>(a.AsUnsigned());
            text = Print(fmt, v);
        }
        // Each byte becomes one UTF-16 unit of the same value.
        Put(std::u16string(text.begin(), text.end()));
    }

    template <typename T>
    static std::string Print(const std::string& fmt, T value) {
        // The first call only measures. The buffer then holds n characters plus the null that
        // snprintf writes, and resize drops that null. An n of zero or below gives empty text.
        int n = std::snprintf(nullptr, 0, fmt.c_str(), value);
        if (n <= 0) return {};
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(text.data(), text.size(), fmt.c_str(), value);
        text.resize(static_cast<std::size_t>(n));
        return text;
    }

    void Emit(const Spec& spec) {
        // "%%" consumes no argument and ignores any flags or width given with it.
        if (spec.conversion == '%') {
            Put(u'%');
            return;
        }
        const FormatArg* a = Next();
        if (!a) return;
        switch (spec.conversion) {
            case 's':
            case 'S':
                if (a->kind() == FormatArg::Kind::Wide) {
                    EmitText(std::u16string(a->wide()), spec);
                } else if (a->kind() == FormatArg::Kind::Narrow) {
                    EmitText(MultiByteToWide(CodePage::Ansi, a->narrow()), spec);
                }
                return;
            case 'c':
                if (IsInteger(*a)) {
                    // Only the low 16 bits of the value become the character.
                    EmitText(std::u16string(1, static_cast<char16_t>(a->AsUnsigned())), spec);
                }
                return;
            default:
                // A floating argument reaches EmitNumber only for f, e, E, g and G; a text
                // argument never does.
                if (IsInteger(*a) || (IsFloatingConversion(spec.conversion) &&
                                      a->kind() == FormatArg::Kind::Floating)) {
                    EmitNumber(spec, *a);
                }
        }
    }

    std::size_t max_;
    const FormatArg* args_;
    std::size_t count_;
    std::size_t next_ = 0;
    std::u16string out_;
};

}  // namespace

std::u16string FormatWideArgs(std::size_t maxUnits, std::u16string_view format,
                              const FormatArg* args, std::size_t count) {
    Formatter f(maxUnits, args, count);
    f.Run(format);
    return f.Take();
}

std::string PercentEscape(std::string_view bytes, bool (*escaped)(unsigned char byte)) {
    // Each byte is split into two four-bit halves: 0xE9 gives "%E9", since 14 maps to E and 9 to
    // 9.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (escaped(byte)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}
