/*
 * Switches the program's catalogue, the default QLocale and Qt's own texts to one language code,
 * and can be called again because it swaps the old translator for a new one.
 */
#include "shell/sprachwahl.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "l10n/app_localizations.h"

namespace sprachwahl {

void installieren(const QString& sprache) {
    AppLocalizations::installiere(lookupAppLocalizations(sprache));
    QLocale::setDefault(QLocale(sprache));

    // One translator for the whole run: the language changes only with a restart.
    static std::unique_ptr<QTranslator> qtTexte;
    // On a repeated call the earlier translator leaves the application before the assignment below
    // destroys it.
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
