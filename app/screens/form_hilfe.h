// The help screen: the help page's address, and a button that opens the
// help site in the browser.
#pragma once

#include <QUrl>

#include "kit/bildschirm.h"

class QLabel;
class QPushButton;

class FormHilfe : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormHilfe(QWidget* parent = nullptr);

    // The help site's start page (a build setting, always ending in "/").
    static QUrl basisAdresse();
    // The manual's page on that site, the address the screen shows.
    static QString seitenAdresse();

    // Opens the site's start page; a failure is written to the diagnostic
    // output only, the screen stays as it is.
    bool oeffnen();

    QLabel* adresse() const { return adresse_; }
    QPushButton* oeffnenKnopf() const { return oeffnen_; }

  private:
    QLabel* adresse_;
    QPushButton* oeffnen_;
};
