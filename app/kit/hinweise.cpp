/*
 * Picks a tooltip in German or English by the locale of the given widget.
 */
#include "kit/hinweise.h"

#include "l10n/localization_extension.h"

QString hinweis(const QWidget* context, Hinweis h) {
    // Only the exact name "de" selects German; a name with a region such as "de_AT" would get
    // English.
    const bool deutsch = LocalizationExtension::sp(context).localeName() == QLatin1String("de");
    switch (h) {
        case Hinweis::Menue:
            return deutsch ? QStringLiteral("Menü") : QStringLiteral("Menu");
        case Hinweis::Aktualisieren:
            return deutsch ? QStringLiteral("Daten jetzt vom Auto holen")
                           : QStringLiteral("Fetch the car's data now");
        case Hinweis::Zurueck:
            return deutsch ? QStringLiteral("Zurück") : QStringLiteral("Back");
    }
    // Reached only by a value outside the enum; leaving out a default label lets compilers warn
    // about an enumerator without a case.
    return {};
}
