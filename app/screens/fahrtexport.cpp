/*
 * Turns the list of trips into clipboard text in two layouts, each built up row by row in one
 * string. Both take the same five values per trip in the same order and format the two kWh figures
 * with festZwei. They differ in the date form and in how a cell is fitted: the CSV quotes where
 * needed, the table pads with blanks. An empty list gives the header alone.
 */
#include "screens/fahrtexport.h"

#include "kit/zahlformat.h"

namespace {

QString csvFeld(const QString& feld) {
    if (!feld.contains(QLatin1Char(',')) && !feld.contains(QLatin1Char('"')) &&
        !feld.contains(QLatin1Char('\n')) && !feld.contains(QLatin1Char('\r'))) {
        return feld;
    }
    QString innen = feld;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    innen.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + innen + QLatin1Char('"');
}

}  // namespace

QString kurzesDatum(const QDateTime& datum) {
    return datum.toString(QStringLiteral("d.M.yyyy"));
}

QString aufgefuelltesDatum(const QDateTime& datum) {
    return datum.toString(QStringLiteral("dd.MM.yyyy"));
}

QString fahrtenAlsCsv(const std::vector<Fahrt>& fahrten) {
    QString text = QStringLiteral("Datum,kmStand,Kilometer,kWh Geladen,kWh/100km\n");
    for (const Fahrt& f : fahrten) {
        // The order must match the header row above; nothing else ties a value to its column.
        const QString felder[] = {kurzesDatum(f.datum), QString::number(f.kmStandBeiLadung),
                                  QString::number(f.gefahreneKmSeitLadung), festZwei(f.geladen),
                                  festZwei(f.durchschnittsverbrauch)};
        QStringList zeile;
        for (const QString& feld : felder) {
            zeile.append(csvFeld(feld));
        }
        text += zeile.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

QString fahrtenAlsText(const std::vector<Fahrt>& fahrten) {
    QString text = QStringLiteral(
        " Datum | kmStand  | Kilometer | kWh Geladen | kWh/100km \n"
        "-------+----------+-----------+-------------+-----------\n");
    for (const Fahrt& f : fahrten) {
        text += aufgefuelltesDatum(f.datum).leftJustified(10);
        for (const QString& zahl :
             {QString::number(f.kmStandBeiLadung), QString::number(f.gefahreneKmSeitLadung),
              festZwei(f.geladen), festZwei(f.durchschnittsverbrauch)}) {
            text += zahl.rightJustified(8);
        }
        text += QLatin1Char('\n');
    }
    return text;
}
