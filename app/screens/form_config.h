// The settings screen: the general settings on a working copy, which becomes
// the registry's settings and is saved when the screen is left.
#pragma once

#include "kit/bildschirm.h"
#include "kit/lokaleeinstellungen.h"
#include "records/config.h"

class QLineEdit;
class QVBoxLayout;
class Schiebeschalter;

class FormConfig : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormConfig(QWidget* parent = nullptr);

    // Leaving puts the copy in force and starts saving it.
    void zurueck() override;

    const Config& kopie() const { return kopie_; }
    int refreshPeriode() const { return refreshPeriode_; }
    // The number fields are named after the setting they edit
    // ("deltaLadeMinuten", ...), the switches "logGenau" and "immerKlimaVorLaden";
    // the notification switches after their local key ("meldungen/..."), the
    // desktop start switch "autostart".
    QLineEdit* feld(const QString& name) const;
    Schiebeschalter* schalter(const QString& name) const;

  private:
    Schiebeschalter* neuerSchalter(const QString& label, const QString& name, bool an);
    void schalterZeile(const QString& label, const char* name, bool* ziel);
    // This installation's own settings take effect at once; they are not
    // part of the settings record.
    void lokalerSchalter(const QString& label, LokalerSchluessel schluessel);
    void autostartSchalter(const QString& label);
    void ueberschrift(const QString& text);
    // laenge 0: any text, no filter.
    void ganzzahlZeile(const QString& label, const char* name, int* ziel, int laenge);
    void dezimalZeile(const QString& label, const char* name, double* ziel);
    QLineEdit* zahlFeld(const QString& label, const char* name, const QString& start);
    void zeile(const QString& label, QWidget* eingabe);

    Config kopie_;
    int refreshPeriode_;
    QVBoxLayout* eintraege_;
};
