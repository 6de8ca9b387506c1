#pragma once
// A small type-safe printf for wide text. It understands the conversions the program's
// formats use (%s %S %c %d %i %u %x %X %o %f %e %g %%), with flags, width, precision
// ("*" too) and the length modifiers h, l, ll, I64. As on the original platform, %s is
// wide text and %S narrow; long is 32 bits, so %d, %ld and %u print the low 32 bits
// and only ll/I64 print all 64. A mismatched or missing argument prints nothing (a
// floating-point one for %d %i %u %x %X %o %c, a text for a number, a number for a text;
// as "*" it gives no width); it never reads memory it was not given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Floating, Wide, Narrow };

    FormatArg(int v) : kind_(Kind::Signed), i_(v) {}
    FormatArg(long v) : kind_(Kind::Signed), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Signed), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(char16_t v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(double v) : kind_(Kind::Floating), d_(v) {}
    FormatArg(float v) : kind_(Kind::Floating), d_(v) {}
    FormatArg(const char16_t* v) : kind_(Kind::Wide), w_(v ? v : u"") {}
    FormatArg(const std::u16string& v) : kind_(Kind::Wide), w_(v) {}
    FormatArg(std::u16string_view v) : kind_(Kind::Wide), w_(v) {}
    FormatArg(const char* v) : kind_(Kind::Narrow), n_(v ? v : "") {}
    FormatArg(const std::string& v) : kind_(Kind::Narrow), n_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Narrow), n_(v) {}

    Kind kind() const { return kind_; }
    long long AsSigned() const;
    unsigned long long AsUnsigned() const;
    double AsDouble() const;
    std::u16string_view wide() const { return w_; }
    std::string_view narrow() const { return n_; }

private:
    Kind kind_;
    long long i_ = 0;
    unsigned long long u_ = 0;
    double d_ = 0;
    std::u16string_view w_;
    std::string_view n_;
};

// Formats into at most maxUnits UTF-16 units; longer output is cut there.
std::u16string FormatWideArgs(std::size_t maxUnits, std::u16string_view format,
                              const FormatArg* args, std::size_t count);

template <typename... Args>
std::u16string FormatWide(std::size_t maxUnits, std::u16string_view format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatWideArgs(maxUnits, format, list, sizeof...(Args));
}

// The bytes with each one that `escaped` picks written as "%" and two upper-case hexadecimal
// digits.
std::string PercentEscape(std::string_view bytes, bool (*escaped)(unsigned char byte));
