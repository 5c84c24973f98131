// The rows of the trip table for a table view: date, odometer at the charge,
// kilometres driven, kWh charged and kWh per 100 km. The model keeps its own
// copy of the rows, so that it never reads a row the statistics no longer have.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "records/fahrt.h"

class FahrtModell : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Holds the value a column sorts by: the date, or the figure as a number.
    static constexpr int SortierRolle = Qt::UserRole;

    explicit FahrtModell(QObject* parent = nullptr);

    void setzeFahrten(std::vector<Fahrt> fahrten);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<Fahrt> fahrten_;
};
