/*
 * Wraps a QLineEdit as the control's native widget and keeps m_sText in step with it both ways:
 * the widget's signals copy each change into m_sText, and SetText pushes text into the widget.
 * User edits and Enter become "textchanged" and "return" notifications through the paint manager,
 * while SetAttribute and StyleWidget map skin settings onto the widget.
 */
#include "dui/controls/edit_ui.h"

#include <QLineEdit>
#include <QPalette>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/internal/render_engine.h"
#include "dui/controls/paint_manager_ui.h"

CEditUI::CEditUI() {
    auto* edit = new QLineEdit;
    edit->setFrame(false);
    SetNativeWidget(edit);
    // Runs for user and programmatic changes alike; the edit is the context object, so the
    // connection ends when the widget is destroyed.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [this](const QString& text) { m_sText = text.toStdU16String(); });
    // Qt tells of a user's edit before it tells of the new text: the text is taken here too,
    // so that whoever hears "textchanged" reads the text as it is now.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) {
        m_sText = text.toStdU16String();
        // Only user edits notify; a change made through SetText sends no "textchanged".
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
    });
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [this] {
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
    });
}

std::u16string CEditUI::GetClass() const { return u"Edit"; }

void* CEditUI::GetInterface(const std::u16string& name) {
    if (name == u"Edit") return this;
    return CTextHostUI::GetInterface(name);
}

// Every caller checks the result for null before using it.
QLineEdit* CEditUI::Edit() const { return static_cast<QLineEdit*>(GetNativeWidget()); }

void CEditUI::SetText(const std::u16string& text) {
    m_sText = text;
    if (QLineEdit* edit = Edit()) {
        QString value = QString::fromStdU16String(text);
        // An equal text is not set again, so the cursor and selection stay where the user left
        // them.
        if (edit->text() != value) edit->setText(value);
    }
}

void CEditUI::SetTipValue(const std::u16string& hint) {
    if (QLineEdit* edit = Edit()) edit->setPlaceholderText(QString::fromStdU16String(hint));
}

void CEditUI::SetMaxChar(int count) {
    if (QLineEdit* edit = Edit()) edit->setMaxLength(count);
}

void CEditUI::SetPasswordMode(bool password) {
    if (QLineEdit* edit = Edit())
        edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

void CEditUI::SetSelAll() {
    if (QLineEdit* edit = Edit()) edit->selectAll();
}

void CEditUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    int number = 0;
    bool flag = false;
    if (name == u"tipvalue") {
        SetTipValue(value);
    } else if (name == u"maxchar" && dui::ParseInt(value, &number)) {
        SetMaxChar(number);
    } else if (name == u"password" && dui::ParseBool(value, &flag)) {
        SetPasswordMode(flag);
    } else {
        CTextHostUI::SetAttribute(name, value);
    }
}

void CEditUI::StyleWidget() {
    QLineEdit* edit = Edit();
    if (!edit) return;
    edit->setReadOnly(m_bReadOnly);
    // The widget draws no frame or background of its own; this sheet supplies only the text and
    // selection colours.
    edit->setStyleSheet(QStringLiteral("QLineEdit{border:0;background:transparent;color:%1;"
                                       "selection-background-color:#3d8bfd;}")
                            .arg(ColorName(m_dwTextColor)));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, dui::ToTextColor(m_dwTipColor));
    edit->setPalette(palette);
    if (m_pManager) edit->setFont(m_pManager->GetFont(m_iFont));
}
