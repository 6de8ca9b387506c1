/*
 * Writes and reads the clipboard's text through Qt's application clipboard; with no clipboard
 * object, setting does nothing and reading gives empty text, and setting empty text clears the
 * clipboard.
 */
#include "dui/desktop/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void SetClipboardText(const std::u16string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    if (text.empty()) {
        clipboard->clear();
    } else {
        clipboard->setText(QString::fromStdU16String(text));
    }
}

std::u16string GetClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdU16String() : std::u16string();
}
