// The charge programme screen: the charge limit, the programme kind, the
// charge switches, the repetition and the programme time, on working copies
// that reach the registry and the store when the screen is left.
#pragma once

#include <qcoro/qcorotask.h>
#include <array>
#include <memory>

#include "kit/bildschirm.h"
#include "records/config.h"
#include "records/ladeklimakonfig.h"

class CardLadebegrenzung;
class CustomRadioButtonWithEdit;
class QCheckBox;
class QDateTimeEdit;
class QRadioButton;
class Titelleiste;

class FormLadeprogramm : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormLadeprogramm(QWidget* parent = nullptr);

    // Leaving applies the changes; there is no cancel.
    void zurueck() override;
    QCoro::Task<> verlassen();

    const Config& localConfig() const { return *_localConfig; }
    const LadeKlimaKonfig& localLadeKlimaKonfig() const { return *_localLadeKlimaKonfig; }

    CardLadebegrenzung* ladebegrenzung() const { return ladebegrenzung_; }
    CustomRadioButtonWithEdit* programmAuswahl() const { return programmAuswahl_; }
    QCheckBox* schalter(int i) const { return schalter_[static_cast<size_t>(i)]; }
    QRadioButton* wiederholungKnopf() const { return wiederholung_; }
    QRadioButton* einmaligKnopf() const { return einmalig_; }
    QCheckBox* datumSchalter() const { return datumSchalter_; }
    QDateTimeEdit* datumZeit() const { return datumZeit_; }

  private:
    void neuZeichnen();

    std::shared_ptr<Config> _localConfig;
    std::shared_ptr<LadeKlimaKonfig> _localLadeKlimaKonfig;
    // What the screen copied, to tell the user's changes from the cycle's.
    const Config configVorher_;
    const LadeKlimaKonfig ladeKlimaKonfigVorher_;
    bool verlaesst_ = false;

    CardLadebegrenzung* ladebegrenzung_;
    CustomRadioButtonWithEdit* programmAuswahl_;
    std::array<QCheckBox*, 4> schalter_{};
    QRadioButton* wiederholung_;
    QRadioButton* einmalig_;
    QCheckBox* datumSchalter_;
    QDateTimeEdit* datumZeit_;
};
