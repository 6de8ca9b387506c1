/*
 * Each conversion first cuts its input at the first zero unit and then hands it to the code page
 * layer. AnsiToUtf8 and Utf8ToAnsi pass through UTF-16 and cut that intermediate text again at its
 * first zero. Utf8ThroughAnsi chains Utf8ToAnsi into AnsiToWide.
 */
#include "platform/ansi_text.h"

#include "platform/codepage.h"

namespace {

std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

}  // namespace

std::string WideToAnsi(std::u16string_view text) {
    return WideToMultiByte(CodePage::Ansi, UpToNul(text));
}

std::u16string AnsiToWide(std::string_view text) {
    return MultiByteToWide(CodePage::Ansi, UpToNul(text));
}

std::string AnsiToUtf8(std::string_view text) {
    return WideToMultiByte(CodePage::Utf8, UpToNul(AnsiToWide(text)));
}

std::string Utf8ToAnsi(std::string_view text) {
    return WideToMultiByte(CodePage::Ansi, UpToNul(MultiByteToWide(CodePage::Utf8, UpToNul(text))));
}

std::u16string Utf8ThroughAnsi(std::string_view text) { return AnsiToWide(Utf8ToAnsi(text)); }
