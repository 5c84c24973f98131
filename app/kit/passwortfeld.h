// A password entry with an eye button beside it: the text is masked while
// hidden; the button (open eye while hidden, crossed eye while shown) flips it.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class Passwortfeld : public QWidget {
    Q_OBJECT
  public:
    explicit Passwortfeld(const QString& text, QWidget* parent = nullptr);

    QLineEdit* feld() const { return feld_; }
    QToolButton* auge() const { return auge_; }
    bool verborgen() const { return verborgen_; }
    void setzeVerborgen(bool verborgen);

  signals:
    void geaendert(const QString& text);

  private:
    QLineEdit* feld_;
    QToolButton* auge_;
    bool verborgen_ = true;
};
