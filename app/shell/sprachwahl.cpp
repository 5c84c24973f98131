#include "shell/sprachwahl.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "l10n/app_localizations.h"

namespace sprachwahl {

const QStringList& unterstuetzt() {
    static const QStringList sprachen{QStringLiteral("pl"), QStringLiteral("en"),
                                      QStringLiteral("de"), QStringLiteral("fr"),
                                      QStringLiteral("es"), QStringLiteral("ro")};
    return sprachen;
}

QString aufloesen(const QString& angefragt) {
    const QString sprache = angefragt.section(QLatin1Char('_'), 0, 0)
                                .section(QLatin1Char('-'), 0, 0)
                                .trimmed()
                                .toLower();
    const QString ersetzt = kelvaro::l10n::ersetzeVeralteteSprache(sprache);
    for (const QString& code : unterstuetzt()) {
        if (kelvaro::l10n::ersetzeVeralteteSprache(code) == ersetzt) {
            return code;
        }
    }
    return QStringLiteral("en");
}

void installieren(const QString& sprache) {
    AppLocalizations::installiere(lookupAppLocalizations(sprache));
    QLocale::setDefault(QLocale(sprache));

    // One translator for the whole run: the language changes only with a restart.
    static std::unique_ptr<QTranslator> qtTexte;
    if (qtTexte) {
        QCoreApplication::removeTranslator(qtTexte.get());
    }
    qtTexte = std::make_unique<QTranslator>();
    if (qtTexte->load(QStringLiteral("qtbase_") + sprache,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexte.get());
    }
}

}  // namespace sprachwahl
