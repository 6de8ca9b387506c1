/*
 * Turns what pages raise through the engine into Chinese texts and modal boxes, titled with the
 * site that asks. SiteOf reduces an origin to host or host:port, and PageDialogTitle and
 * PermissionQuestion build their texts from it. The alert, confirm, prompt and permission
 * functions each run one modal box and turn the button pressed into a result. Any text that comes
 * from the page is shown as plain text.
 */
#include "engine/internal/page_dialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <map>

namespace {

QString SiteOf(const QUrl& origin) {
    // An origin without a host yields an empty site, and callers replace it with the generic
    // this-page wording.
    if (origin.host().isEmpty()) return QString();
    return origin.port() < 0 ? origin.host()
                             : QStringLiteral("%1:%2").arg(origin.host()).arg(origin.port());
}

// The page's text stays plain text: a page must not put markup into the box.
int RunBox(QWidget* parent, const QUrl& origin, const QString& text,
           QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Information, PageDialogTitle(origin), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

}  // namespace

QString PageDialogTitle(const QUrl& origin) {
    const QString site = SiteOf(origin);
    return site.isEmpty() ? QStringLiteral("此网页显示") : site + QStringLiteral(" 显示");
}

QString PermissionQuestion(const QUrl& origin, QWebEnginePage::Feature feature) {
    static const std::map<QWebEnginePage::Feature, const char*> wishes = {
        {QWebEnginePage::Notifications, "向您显示通知"},
        {QWebEnginePage::Geolocation, "使用您的位置信息"},
        {QWebEnginePage::MediaAudioCapture, "使用您的麦克风"},
        {QWebEnginePage::MediaVideoCapture, "使用您的摄像头"},
        {QWebEnginePage::MediaAudioVideoCapture, "使用您的麦克风和摄像头"},
        {QWebEnginePage::MouseLock, "隐藏并锁定您的鼠标指针"},
        {QWebEnginePage::DesktopVideoCapture, "共享您的屏幕"},
        {QWebEnginePage::DesktopAudioVideoCapture, "共享您的屏幕和声音"},
    };
    // A feature missing from the table still gets a question, with a generic wording in place of
    // the specific request.
    const auto wish = wishes.find(feature);
    const QString site = SiteOf(origin);
    return (site.isEmpty() ? QStringLiteral("此网页") : site + QLatin1Char(' ')) +
           QStringLiteral("想要%1，是否允许？")
               .arg(QString::fromUtf8(wish == wishes.end() ? "使用一项功能" : wish->second));
}

void ShowPageAlert(QWidget* parent, const QUrl& origin, const QString& text) {
    RunBox(parent, origin, text, QMessageBox::Ok);
}

bool AskPageConfirm(QWidget* parent, const QUrl& origin, const QString& text) {
    // Only Ok answers true; Cancel or Escape answers false.
    return RunBox(parent, origin, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool AskPagePrompt(QWidget* parent, const QUrl& origin, const QString& text,
                   const QString& defaultValue, QString* result) {
    bool accepted = false;
    *result = QInputDialog::getText(parent, PageDialogTitle(origin), text, QLineEdit::Normal,
                                    defaultValue, &accepted);
    // The dialog's text is written to result whatever the answer, so only the return value tells
    // whether the user accepted.
    return accepted;
}

bool AskPermission(QWidget* parent, const QUrl& origin, QWebEnginePage::Feature feature) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("权限请求"),
                    PermissionQuestion(origin, feature), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* allow = box.addButton(QStringLiteral("允许"), QMessageBox::AcceptRole);
    QPushButton* refuse = box.addButton(QStringLiteral("拒绝"), QMessageBox::RejectRole);
    // A stray Enter grants nothing.
    box.setDefaultButton(refuse);
    box.setEscapeButton(refuse);
    box.exec();
    // Escape and closing the box both press refuse, so only a click on allow grants the
    // permission.
    return box.clickedButton() == allow;
}
