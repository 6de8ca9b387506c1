#pragma once
// Qt's own texts (message-box buttons, the file chooser) and the engine's (the question before
// leaving a page, its context menu) in the engine's locale, from the translations installed
// with Qt (Debian: qt6-translations-l10n). A catalogue that is not there leaves its texts in
// English and says so on standard error. Needs the application object; the first call counts.
#include <string>

// locale: as the engine takes it, "zh-CN".
void InstallEngineTranslations(const std::u16string& locale);
