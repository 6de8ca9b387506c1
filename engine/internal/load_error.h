#pragma once
// What becomes of a load that failed.
#include <string>

constexpr int ERR_ABORTED = -3;
constexpr int ERR_UNKNOWN_URL_SCHEME = -302;

enum class LoadErrorAction {
    Ignore,          // an aborted load leaves the page as it is
    OpenExternally,  // a scheme://... the engine does not know goes to the desktop's opener
    ShowErrorPage,
};

LoadErrorAction ChooseLoadErrorAction(int errorCode, const std::u16string& failedUrl);

// The page shown under the failed URL. URL and text are escaped: the page runs with the failed
// URL's origin, so neither may add markup or script to it.
std::u16string ErrorPageHtml(const std::u16string& failedUrl, const std::u16string& errorText,
                             int errorCode);
