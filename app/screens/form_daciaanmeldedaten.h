// The cloud login screen: login name, password, VIN, country, login server
// and token renewal on a working copy, the test login and the query switch.
#pragma once

#include <qcoro/qcorotask.h>
#include <memory>

#include "kit/bildschirm.h"
#include "kit/mitladescreen.h"
#include "records/daciaanmeldedaten.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class Titelleiste;

class FormDaciaAnmeldedaten : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormDaciaAnmeldedaten(QWidget* parent = nullptr);
    ~FormDaciaAnmeldedaten() override;

    // Leaving always stores what the screen changed of the record: the
    // user's entries and the session of a test login. What others changed
    // meanwhile in the other fields stays.
    void zurueck() override;
    QCoro::Task<> verlassen();
    QCoro::Task<> testAnmeldung();
    QCoro::Task<> abfrageUmschalten(bool an);

    const DaciaAnmeldedaten& arbeitskopie() const { return *kopie_; }
    Titelleiste* titelleiste() const { return leiste_; }
    QCheckBox* abfrageSchalter() const { return abfrage_; }
    QLineEdit* nameFeld() const { return name_; }
    QLineEdit* passwortFeld() const { return passwort_; }
    QToolButton* augeKnopf() const { return auge_; }
    QLineEdit* vinFeld() const { return vin_; }
    QComboBox* landListe() const { return land_; }
    QPushButton* testKnopf() const { return test_; }
    QButtonGroup* serverGruppe() const { return server_; }
    QButtonGroup* tokenGruppe() const { return token_; }

  private:
    void neuZeichnen();
    // The registry's record changed underneath (a login from the terminal, a
    // record from the server): the fields the screen left alone take its values.
    void nachladen();

    std::shared_ptr<DaciaAnmeldedaten> kopie_;
    // The registry's record as the working copy last took it: a field of the
    // copy that differs from it was changed here.
    DaciaAnmeldedaten basis_;
    // The test login, also once the user stopped waiting for it: until it
    // ends, the working copy is the registry's record.
    std::shared_ptr<Hintergrundarbeit<QString>> testlauf_;
    bool abfrageEin_;
    bool passwortVerborgen_ = true;
    bool verlaesst_ = false;

    Titelleiste* leiste_;
    QCheckBox* abfrage_;
    QLineEdit* name_;
    QLineEdit* passwort_;
    QToolButton* auge_;
    QLineEdit* vin_;
    QComboBox* land_;
    QPushButton* test_;
    QButtonGroup* server_;
    QButtonGroup* token_;
};
