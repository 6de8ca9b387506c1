/*
 * Shows text in a native plain-text widget and keeps its own copy in m_sText, pushing the whole
 * copy to the widget on each change. AppendText rebuilds the text from that copy through SetText.
 * When autovscroll is on, every SetText moves the cursor and scroll bar to the end. StyleWidget
 * applies the read-only state, the scroll bar policy, a style sheet carrying the text colour, and
 * the manager's font.
 */
#include "dui/controls/rich_edit_ui.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/paint_manager_ui.h"

namespace {

QString Lines(const std::u16string& text) {
    QString value = QString::fromStdU16String(text);
    // Only "\r\n" pairs are folded into "\n"; a lone "\r" is kept as it is.
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return value;
}

}  // namespace

CRichEditUI::CRichEditUI() {
    auto* view = new QPlainTextEdit;
    view->setFrameShape(QFrame::NoFrame);
    // The native host base owns the widget from here, and View casts it back.
    SetNativeWidget(view);
}

std::u16string CRichEditUI::GetClass() const { return u"RichEdit"; }

void* CRichEditUI::GetInterface(const std::u16string& name) {
    if (name == u"RichEdit") return this;
    return CTextHostUI::GetInterface(name);
}

QPlainTextEdit* CRichEditUI::View() const {
    // The static_cast depends on the constructor having set a QPlainTextEdit as the native widget.
    return static_cast<QPlainTextEdit*>(GetNativeWidget());
}

void CRichEditUI::SetText(const std::u16string& text) {
    m_sText = text;
    if (QPlainTextEdit* view = View()) view->setPlainText(Lines(text));
    if (m_bAutoVScroll) EndDown();
}

void CRichEditUI::AppendText(const std::u16string& text) {
    // The widget is reset with the full text each time, so the cost grows with the whole log, not
    // only the appended part.
    SetText(m_sText + text);
}

void CRichEditUI::EndDown() {
    if (QPlainTextEdit* view = View()) {
        view->moveCursor(QTextCursor::End);
        // Moving the cursor alone may leave the view short of the bottom; setting the scroll bar
        // to its maximum brings the last line into view.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    }
}

void CRichEditUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    bool flag = false;
    if (name == u"autovscroll" && dui::ParseBool(value, &flag)) {
        SetAutoVScroll(flag);
    } else if (name == u"vscrollbar" && dui::ParseBool(value, &flag)) {
        m_bVScroll = flag;
        StyleWidget();
    } else {
        CTextHostUI::SetAttribute(name, value);
    }
}

void CRichEditUI::StyleWidget() {
    QPlainTextEdit* view = View();
    if (!view) return;
    view->setReadOnly(m_bReadOnly);
    // With the bar off, long text can still scroll by cursor or wheel, but no bar is shown.
    view->setVerticalScrollBarPolicy(m_bVScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(
        QStringLiteral(
            "QPlainTextEdit{border:0;background:transparent;color:%1;}"
            "QScrollBar:vertical{width:8px;background:transparent;margin:2px 1px 2px 0;}"
            "QScrollBar::handle:vertical{background:#c9ccd1;border-radius:3px;min-height:24px;}"
            "QScrollBar::handle:vertical:hover{background:#a9adb3;}"
            "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
            "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}")
            .arg(ColorName(m_dwTextColor)));
    // Without a manager there is no font to look up. SetManager calls StyleWidget again after
    // attaching, which applies the font then.
    if (m_pManager) view->setFont(m_pManager->GetFont(m_iFont));
}
