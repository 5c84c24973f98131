// A plain date and time entry: closes with the chosen moment or with nothing.
#pragma once

#include "kit/bildschirm.h"

class QDateTimeEdit;
class QLabel;
class QPushButton;

class FormDateTimeSet : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormDateTimeSet(QWidget* parent = nullptr);

    QDateTimeEdit* datumZeit() const { return datumZeit_; }
    QPushButton* okKnopf() const { return ok_; }
    QPushButton* abbruchKnopf() const { return abbruch_; }

  private:
    QDateTimeEdit* datumZeit_;
    QPushButton* ok_;
    QPushButton* abbruch_;
    QLabel* anzeige_;
};
