// The trip table: the rows of the consumption statistics, newest first,
// copied as CSV or as a text table, and deleted all at once.
#pragma once

#include <qcoro/qcorotask.h>

#include "kit/bildschirm.h"

class FahrtModell;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QStackedWidget;
class QSplitter;
class QTableView;
class VerbrauchsDiagramm;

class FormFahrtTabelle : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormFahrtTabelle(QWidget* parent = nullptr);

    void kopiereText();
    void kopiereCsv();
    // Asks first; on "Ja" the list holds one fresh row and is saved.
    QCoro::Task<> loeschen();

    QTableView* tabelle() const { return tabelle_; }
    FahrtModell* modell() const { return modell_; }
    QLabel* leerText() const { return leer_; }
    VerbrauchsDiagramm* diagramm() const { return diagramm_; }
    QSplitter* teiler() const { return teiler_; }
    QPushButton* copyTextKnopf() const { return copyText_; }
    QPushButton* copyCsvKnopf() const { return copyCsv_; }
    QPushButton* deleteKnopf() const { return delete_; }

  private:
    // Reads the registry's statistics again.
    void neuZeichnen();

    FahrtModell* modell_;
    QSortFilterProxyModel* sortierung_;
    QTableView* tabelle_;
    QLabel* leer_;
    VerbrauchsDiagramm* diagramm_;
    QSplitter* teiler_;
    QStackedWidget* inhalt_;
    QPushButton* copyText_;
    QPushButton* copyCsv_;
    QPushButton* delete_;
};
