// The climate programme screen: a start time, once or daily, on a working
// copy that reaches the registry and the store only when saved.
#pragma once

#include "kit/bildschirm.h"
#include "records/ladeklimakonfig.h"

class QDateTimeEdit;
class QPushButton;
class QRadioButton;

class FormKlimaanlage : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormKlimaanlage(QWidget* parent = nullptr);

    // Back navigation cancels.
    void zurueck() override { abbrechen(); }
    void abbrechen();
    void speichern();

    const LadeKlimaKonfig& arbeitskopie() const { return kopie_; }
    QDateTimeEdit* datumZeit() const { return datumZeit_; }
    QRadioButton* wiederholungKnopf() const { return wiederholung_; }
    QRadioButton* einmaligKnopf() const { return einmalig_; }
    QPushButton* abbruchKnopf() const { return abbruch_; }
    QPushButton* speichernKnopf() const { return speichern_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    LadeKlimaKonfig kopie_;
    QDateTimeEdit* datumZeit_;
    QRadioButton* wiederholung_;
    QRadioButton* einmalig_;
    QPushButton* abbruch_;
    QPushButton* speichern_;
};
