// The connection log: its lines newest first, the newest lines copied to the
// clipboard, and the log cleared.
#pragma once

#include "kit/bildschirm.h"

class LogModell;
class QLineEdit;
class QListView;
class QPushButton;

class FormInfos : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormInfos(QWidget* parent = nullptr);

    // Copies the newest `zeilenAnzahl()` lines, or warns when the log has fewer.
    void kopieren();
    // Replaces every line by the clear marker and starts saving the log.
    void loeschen();

    int zeilenAnzahl() const { return anzahl_; }
    QLineEdit* anzahlFeld() const { return feld_; }
    QPushButton* clipboardKnopf() const { return clipboard_; }
    QPushButton* deleteKnopf() const { return delete_; }
    QListView* liste() const { return liste_; }
    LogModell* modell() const { return modell_; }

  private:
    void neuZeichnen();
    void anzahlGeaendert(const QString& text);

    int anzahl_;
    LogModell* modell_;
    QPushButton* clipboard_;
    QLineEdit* feld_;
    QPushButton* delete_;
    QListView* liste_;
};
