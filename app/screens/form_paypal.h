// The donation screen: thanks, the product line to copy into the payment
// comment, and the payment service's donate button.
#pragma once

#include <QUrl>

#include "kit/bildschirm.h"

class QPushButton;

class FormPayPal : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormPayPal(QWidget* parent = nullptr);

    // What donors name in their payment comment.
    static QString produktZeile() { return QStringLiteral("kelvaro Linux"); }
    // The donate page for this program's donation button (build settings).
    static QUrl spendenAdresse();

    void kopieren();
    // Opens the donate page; a failure goes to the diagnostic output only.
    bool spenden();

    QPushButton* kopierenKnopf() const { return kopieren_; }
    QPushButton* spendenKnopf() const { return spenden_; }

  private:
    QPushButton* kopieren_;
    QPushButton* spenden_;
};
