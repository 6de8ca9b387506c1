/*
 * Reads the text forms of skin attributes into colours, rectangles, sizes, integers, booleans and
 * single values of image descriptions, using QString for trimming, splitting and number parsing. A
 * reader that has an output pointer writes it only on success.
 */
#include "dui/controls/internal/attribute_parse.h"

#include <QString>
#include <QStringList>
#include <algorithm>

namespace dui {
namespace {

// Far beyond any screen; what one value may add to a sum of them.
constexpr qlonglong kNumberLimit = 100000;

QString Trimmed(const std::u16string& text) { return QString::fromStdU16String(text).trimmed(); }

bool ParseInts(const std::u16string& text, int* values, int count) {
    QStringList parts = Trimmed(text).split(QLatin1Char(','));
    // The part count must match exactly, so "1,2" is not a rectangle; the cap of 4 is what fits in
    // parsed.
    if (parts.size() != count || count > 4) return false;
    int parsed[4];
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        qlonglong number = parts[i].trimmed().toLongLong(&ok);
        if (!ok) return false;
        // Read as a 64-bit number and then held to ±100000, e.g. "9999999999" gives 100000.
        parsed[i] = static_cast<int>(std::clamp<qlonglong>(number, -kNumberLimit, kNumberLimit));
    }
    // Copied only once every part has been read, so a failure leaves values unchanged.
    std::copy(parsed, parsed + count, values);
    return true;
}

}  // namespace

bool ParseColor(const std::u16string& text, DWORD* color) {
    QString value = Trimmed(text);
    bool ok = false;
    uint parsed = 0;
    if (value.startsWith(QLatin1Char('#'))) {
        QString digits = value.mid(1);
        parsed = digits.toUInt(&ok, 16);
        // Six digits gain an opaque alpha, e.g. "#102030" gives 0xFF102030; other lengths such as
        // "#fff" are refused.
        if (ok && digits.size() == 6) parsed |= 0xFF000000u;
        ok = ok && (digits.size() == 6 || digits.size() == 8);
    } else if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        parsed = value.mid(2).toUInt(&ok, 16);
    } else {
        parsed = value.toUInt(&ok, 10);
    }
    if (ok) *color = parsed;
    return ok;
}

bool ParseRect(const std::u16string& text, RECT* rect) {
    int v[4];
    if (ParseInts(text, v, 4)) {
        *rect = RECT{v[0], v[1], v[2], v[3]};
        return true;
    }
    // Tried after the four-number form, so "5" gives a rectangle of 5 on every side.
    if (ParseInts(text, v, 1)) {
        *rect = RECT{v[0], v[0], v[0], v[0]};
        return true;
    }
    return false;
}

bool ParseSize(const std::u16string& text, SIZE* size) {
    int v[2];
    if (!ParseInts(text, v, 2)) return false;
    *size = SIZE{v[0], v[1]};
    return true;
}

bool ParseInt(const std::u16string& text, int* value) { return ParseInts(text, value, 1); }

bool ParseBool(const std::u16string& text, bool* value) {
    // Case and surrounding blanks are ignored; only true, false, 1 and 0 are read.
    QString v = Trimmed(text).toLower();
    if (v == QLatin1String("true") || v == QLatin1String("1")) {
        *value = true;
        return true;
    }
    if (v == QLatin1String("false") || v == QLatin1String("0")) {
        *value = false;
        return true;
    }
    return false;
}

std::u16string ImageAttribute(const std::u16string& description, const char16_t* key) {
    QString text = QString::fromStdU16String(description);
    QString wanted = QString::fromUtf16(key);
    if (!text.contains(QLatin1Char('='))) {
        // Any key other than file gives an empty string here.
        return wanted == QLatin1String("file") ? text.trimmed().toStdU16String() : std::u16string();
    }
    // name='value' pairs separated by blanks; values may hold blanks inside the quotes.
    int pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos].isSpace()) ++pos;
        int eq = text.indexOf(QLatin1Char('='), pos);
        // An '=' with nothing after it ends the scan.
        if (eq < 0 || eq + 1 >= text.size()) break;
        QString name = text.mid(pos, eq - pos).trimmed();
        QChar quote = text[eq + 1];
        int end;
        QString value;
        if (quote == QLatin1Char('\'') || quote == QLatin1Char('"')) {
            end = text.indexOf(quote, eq + 2);
            if (end < 0) end = text.size();
            value = text.mid(eq + 2, end - eq - 2);
            pos = end + 1;
        } else {
            // An unquoted value ends at the next space; a quoted value ends at the matching quote
            // or at the end of the text.
            end = text.indexOf(QLatin1Char(' '), eq + 1);
            if (end < 0) end = text.size();
            value = text.mid(eq + 1, end - eq - 1);
            pos = end;
        }
        // The first pair with the wanted name wins. An absent name and an empty value both give an
        // empty string. E.g. key corner in "file='a b.png' corner='2,2,2,2'" gives 2,2,2,2.
        if (name == wanted) return value.toStdU16String();
    }
    return {};
}

}  // namespace dui
