/*
 * Decides what happens to a failed load and builds the HTML shown under the failed URL.
 */
#include "engine/internal/load_error.h"

#include <QString>

LoadErrorAction ChooseLoadErrorAction(int errorCode, const std::u16string& failedUrl) {
    if (errorCode == ERR_ABORTED) return LoadErrorAction::Ignore;
    if (errorCode == ERR_UNKNOWN_URL_SCHEME && failedUrl.find(u"://") != std::u16string::npos) {
        return LoadErrorAction::OpenExternally;
    }
    return LoadErrorAction::ShowErrorPage;
}

std::u16string ErrorPageHtml(const std::u16string& failedUrl, const std::u16string& errorText,
                             int errorCode) {
    // The placeholders %1 to %3 are filled in order with the escaped URL, the escaped error text
    // and the code as a decimal number.
    const QString html =
        QStringLiteral(
            "<html><body bgcolor=\"white\"><h2>Failed to load URL %1 with error %2 "
            "(%3).</h2></body></html>")
            .arg(QString::fromStdU16String(failedUrl).toHtmlEscaped(),
                 QString::fromStdU16String(errorText).toHtmlEscaped(), QString::number(errorCode));
    return html.toStdU16String();
}
