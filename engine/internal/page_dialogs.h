#pragma once
// What a page asks or tells the user through the engine (alert, confirm, prompt, the question
// before leaving it, a site asking for a permission), in Chinese and titled with the site that
// asks, as Chinese browsers show them. Each waits for the answer in a modal box over `parent`.
// UI thread only.
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QWidget;

// "<host[:port]> 显示"; "此网页显示" for a page without a host (a local file, data:).
QString PageDialogTitle(const QUrl& origin);
// "<host[:port]> 想要使用您的摄像头，是否允许？" and so on, one text per feature.
QString PermissionQuestion(const QUrl& origin, QWebEnginePage::Feature feature);

void ShowPageAlert(QWidget* parent, const QUrl& origin, const QString& text);
bool AskPageConfirm(QWidget* parent, const QUrl& origin, const QString& text);
// True with the typed text in `result` when the user accepted.
bool AskPagePrompt(QWidget* parent, const QUrl& origin, const QString& text,
                   const QString& defaultValue, QString* result);
// "允许" or "拒绝"; closing the box refuses.
bool AskPermission(QWidget* parent, const QUrl& origin, QWebEnginePage::Feature feature);
