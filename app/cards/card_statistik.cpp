#include "cards/card_statistik.h"

#include "cards/empfangen.h"
#include "core/datumzeit.h"
#include "cycle/stand.h"
#include "kit/zahlformat.h"
#include "l10n/localization_extension.h"

CardStatistik::CardStatistik(QWidget* parent) : Karte(parent) {
    neuZeichnen();
}

// All texts of this card are the same German texts in every language, but
// for the note that no charge was recorded yet. A figure that is not
// defined shows as not known: before the first charge there is no odometer
// to count from, and an odometer below the stored one (a car changed, a
// reading that was wrong) gives no distance.
void CardStatistik::neuZeichnen() {
    const Statistik& s = *aktuellerStand().statistik;
    const QString& u = empfangen::kUnbekannt;
    const bool geladen = s.kmStandLetzteLadung > 0;
    const bool strecke = geladen && s.gefahreneKmSeitLetzterLadung >= 0;
    const bool verbrauch = geladen && s.verbrauchSeitLetzterLadung >= 0;
    if (geladen && !s.fahrtListe.empty()) {
        setzeUeberschrift(QStringLiteral("Statistik"),
                          QStringLiteral("Seit letzter Ladung vom ") +
                              datumzeit::format(s.fahrtListe.front().datum, datumzeit::datum));
    } else {
        setzeUeberschrift(QStringLiteral("Statistik"),
                          LocalizationExtension::sp(this).nochKeineLadung());
    }
    leereZeilen();
    zeileAnzeigen(QStringLiteral("Gefahrene km"),
                  strecke ? QString::number(s.gefahreneKmSeitLetzterLadung) : u);
    zeileAnzeigen(QStringLiteral("Verbrauch in KW:"),
                  verbrauch ? festZwei(s.verbrauchSeitLetzterLadung) : u);
    zeileAnzeigen(QStringLiteral("KW/100km"),
                  strecke && verbrauch && s.gefahreneKmSeitLetzterLadung > 0
                      ? festZwei(s.durchschnittsVerbrauchAktuelleLadung100km)
                      : u);
    zeileAnzeigen(QStringLiteral("KmStand letzte Ladung"),
                  geladen ? QString::number(s.kmStandLetzteLadung) : u);
    zeileAnzeigen(QStringLiteral("Akkustand letzte Ladung"),
                  geladen ? QString::number(s.akkustandNachLadenBendet) : u);
}
