/*
 * Installs Qt's base and web-engine translation catalogues for the engine's locale into the
 * application, once per run.
 */
#include "engine/internal/engine_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/diag.h"

void InstallEngineTranslations(const std::u16string& locale) {
    static bool installed = false;
    // Later calls change nothing, even when they pass a different locale.
    if (installed) return;
    installed = true;
    QString suffix = QString::fromStdU16String(locale);
    // Catalogue files use underscores, so "zh-CN" becomes the base name "qtbase_zh_CN".
    suffix.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qtwebengine"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        const QString name = QLatin1String(catalogue) + QLatin1Char('_') + suffix;
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) {
            continue;
        }
        DiagPrint("no translation %s in %s\n", name.toUtf8().constData(),
                  folder.toUtf8().constData());
        // A translator that failed to load or install is freed here. Installed translators live on
        // as children of the application.
        delete translator;
    }
}
