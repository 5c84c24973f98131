/*
 * Serves the trips to a table view, one row per trip and one column per figure. The view asks for
 * display text, which uses the same formatting as the CSV export, while a sorting proxy can ask
 * for the raw value through SortierRolle. The rows change only as a whole, through setzeFahrten(),
 * which makes attached views start afresh.
 */
#include "screens/fahrtmodell.h"

#include <cmath>
#include <limits>

#include "kit/zahlformat.h"
#include "screens/fahrtexport.h"

namespace {

// A figure that is no number sorts below every other, so that the order stays total.
double sortierZahl(double wert) {
    // NaN compares false with everything, even itself, which would break a sort; minus infinity
    // has a fixed place.
    return std::isnan(wert) ? -std::numeric_limits<double>::infinity() : wert;
}

// The names number the columns from 0, so Spalten, being last, is their count, 5. A new column
// goes before it and needs its cases in data() and headerData().
enum Spalte { Datum, KmStand, Kilometer, Geladen, Verbrauch, Spalten };

}  // namespace

FahrtModell::FahrtModell(QObject* parent) : QAbstractTableModel(parent) {}

void FahrtModell::setzeFahrten(std::vector<Fahrt> fahrten) {
    // The swap must lie between the two reset calls, so that views and proxies drop their indexes
    // into the old rows.
    beginResetModel();
    fahrten_ = std::move(fahrten);
    endResetModel();
}

int FahrtModell::rowCount(const QModelIndex& parent) const {
    // The table is flat: a cell has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(fahrten_.size());
}

int FahrtModell::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Spalten;
}

QVariant FahrtModell::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Fahrt& f = fahrten_[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case Datum:
                return kurzesDatum(f.datum);
            case KmStand:
                return QString::number(f.kmStandBeiLadung);
            case Kilometer:
                return QString::number(f.gefahreneKmSeitLadung);
            case Geladen:
                return festZwei(f.geladen);
            case Verbrauch:
                return festZwei(f.durchschnittsverbrauch);
        }
    } else if (role == SortierRolle) {
        // Raw values instead of text, so that 90 sorts below 100; as text, "100" would come first.
        switch (index.column()) {
            case Datum:
                return f.datum;
            case KmStand:
                return f.kmStandBeiLadung;
            case Kilometer:
                return f.gefahreneKmSeitLadung;
            case Geladen:
                return sortierZahl(f.geladen);
            case Verbrauch:
                return sortierZahl(f.durchschnittsverbrauch);
        }
    } else if (role == Qt::TextAlignmentRole) {
        return index.column() == Datum ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant FahrtModell::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // The base class answers the rest, such as the row numbers of a vertical header.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case Datum:
            return QStringLiteral("Datum");
        case KmStand:
            return QStringLiteral("kmStand");
        case Kilometer:
            return QStringLiteral("Kilometer");
        case Geladen:
            return QStringLiteral("kWh\nGeladen");
        case Verbrauch:
            return QStringLiteral("kWh/\n100km");
    }
    return {};
}
