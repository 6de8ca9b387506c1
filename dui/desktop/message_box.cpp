/*
 * Builds a QMessageBox from the classic flags, parented to the owner's widget when the owner is a
 * window of this process. It runs the box modally and maps the pressed button back to an ID value.
 */
#include "dui/desktop/message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "dui/core/internal/window_table.h"
#include "dui/core/window_wnd.h"

namespace {

QWidget* OwnerWidget(HWND owner) {
    dui::WindowEntry entry;
    if (!owner || !dui::WindowTable::Find(owner, &entry) || !entry.window) return nullptr;
    return entry.window->GetWidget();
}

}  // namespace

int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT flags) {
    QMessageBox box(OwnerWidget(owner));
    box.setWindowTitle(QString::fromStdU16String(caption));
    box.setText(QString::fromStdU16String(text));
    // The low byte splits in two: 0xF0 picks the icon and 0x0F the buttons, so MB_YESNO |
    // MB_ICONQUESTION (0x24) gives a question icon with Yes and No buttons.
    switch (flags & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    QPushButton* yes = nullptr;
    QPushButton* ok = nullptr;
    switch (flags & 0x0F) {
        case MB_YESNO:
            yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
            box.setEscapeButton(box.addButton(QStringLiteral("否"), QMessageBox::NoRole));
            box.setDefaultButton(yes);
            break;
        case MB_OKCANCEL:
            ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            box.setEscapeButton(box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
            break;
        default:
            ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            box.setEscapeButton(ok);
            break;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Any answer but the Yes or OK button, including Escape or closing the box, falls to IDNO or
    // IDCANCEL.
    if ((flags & 0x0F) == MB_YESNO) return clicked == yes ? IDYES : IDNO;
    if ((flags & 0x0F) == MB_OKCANCEL) return clicked == ok ? IDOK : IDCANCEL;
    // A box with the single button can only answer IDOK.
    return IDOK;
}
