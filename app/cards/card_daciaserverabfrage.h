// The cloud contact card: the user's switch for all traffic to the car
// maker's cloud, on, off or off for a number of hours.
#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>

#include "cycle/programmlauf.h"
#include "records/aufzaehlungen.h"

#include "kit/karte.h"

class LangdruckKnopf;
class QLineEdit;
class QPushButton;

// Asks for the length of a contact pause in hours.
class StundenDialog : public QDialog {
    Q_OBJECT
  public:
    explicit StundenDialog(QWidget* parent);
    QLineEdit* feld() const { return feld_; }
    QPushButton* okKnopf() const { return ok_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }

    // The hours of the field: 1 when it is empty or no number.
    int stunden() const;

  private:
    QLineEdit* feld_;
    QPushButton* ok_;
    QPushButton* abbrechen_;
};

class CardDaciaServerAbfrage : public Karte {
    Q_OBJECT
  public:
    explicit CardDaciaServerAbfrage(QWidget* parent = nullptr);
    void neuZeichnen() override;

    // "An" or "Aus"; the end of the last pause stays as it is, shown only
    // while a pause runs.
    void waehle(DaciaKontaktMode mode);
    // A pause from now, also when one runs.
    void pauseStarten();
    // Opens the hours dialog without waiting for it; returns the open dialog.
    StundenDialog* stundenEingeben();

    QPushButton* anKnopf() const;
    QPushButton* ausKnopf() const;
    LangdruckKnopf* pauseKnopf() const { return pause_; }

  private:
    void ausfuehren(QCoro::Task<Befehlsausgang> befehl);

    QPushButton* an_;
    QPushButton* aus_;
    LangdruckKnopf* pause_;
};
