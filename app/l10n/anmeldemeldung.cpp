/*
 * Maps a login's result text to a localized title and message by exact, case-sensitive comparison.
 * A missing result and an unknown text are different cases: the first yields a message, the second
 * none.
 */
#include "anmeldemeldung.h"

#include "app_localizations.h"

std::optional<Anmeldemeldung> anmeldemeldung(const AppLocalizations& sp,
                                             const std::optional<QString>& ergebnis) {
    if (!ergebnis) {
        return Anmeldemeldung{sp.anmeldeProbleme(), sp.anmeldungOhneAntwort()};
    }
    if (*ergebnis == QLatin1String("gigya1 Fehler")) {
        return Anmeldemeldung{sp.anmeldeProbleme(), sp.gigya1AnmeldeFehler()};
    }
    if (*ergebnis == QLatin1String("gigya2 Fehler")) {
        return Anmeldemeldung{sp.anmeldeProbleme(), sp.gigya2AnmeldungFehlerGigya1Anmeldungok()};
    }
    if (*ergebnis == QLatin1String("kamereon Fehler")) {
        return Anmeldemeldung{sp.anmeldeProbleme(),
                              sp.kamereonAnmeldungFehlerGigya1UndGigya2AnmeldungOk()};
    }
    // The only branch that sets ok; the failures keep the default false.
    if (*ergebnis == QLatin1String("ok")) {
        return Anmeldemeldung{sp.daciaAnmeldung(), sp.allesOk(), true};
    }
    return std::nullopt;
}
