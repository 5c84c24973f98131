#include "cards/card_statistik.h"

#include "core/datumzeit.h"
#include "cycle/stand.h"
#include "kit/zahlformat.h"

CardStatistik::CardStatistik(QWidget* parent) : Karte(parent) {
    neuZeichnen();
}

// All texts of this card are the same German texts in every language.
void CardStatistik::neuZeichnen() {
    const Statistik& s = *aktuellerStand().statistik;
    const QString seit = s.fahrtListe.empty()
                             ? QString()
                             : datumzeit::format(s.fahrtListe.front().datum, datumzeit::datum);
    setzeUeberschrift(QStringLiteral("Statistik"),
                      QStringLiteral("Seit letzter Ladung vom ") + seit);
    leereZeilen();
    zeileAnzeigen(QStringLiteral("Gefahrene km"), QString::number(s.gefahreneKmSeitLetzterLadung));
    zeileAnzeigen(QStringLiteral("Verbrauch in KW:"), festZwei(s.verbrauchSeitLetzterLadung));
    zeileAnzeigen(QStringLiteral("KW/100km"),
                  festZwei(s.durchschnittsVerbrauchAktuelleLadung100km));
    zeileAnzeigen(QStringLiteral("KmStand letzte Ladung"), QString::number(s.kmStandLetzteLadung));
    zeileAnzeigen(QStringLiteral("Akkustand letzte Ladung"),
                  QString::number(s.akkustandNachLadenBendet));
}
