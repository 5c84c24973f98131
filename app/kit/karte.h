// What the home cards share: the card frame with its heading, and the rows
// that spread two or three texts over the full width.
#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

class QLabel;
class QVBoxLayout;

// One row of a card, drawn as a small card of its own: the first text at the
// left edge, the last at the right edge, a middle one between them.
class KartenZeile : public QFrame {
    Q_OBJECT
  public:
    KartenZeile(const QStringList& texte, QWidget* parent = nullptr);
    QStringList texte() const;
    QLabel* feld(int i) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QList<QLabel*> felder_;
};

// A home card. It keeps no state of the records: neuZeichnen() reads the
// registry again and rebuilds the rows.
class Karte : public QFrame {
    Q_OBJECT
  public:
    explicit Karte(QWidget* parent = nullptr);
    virtual void neuZeichnen() = 0;

    // The texts of the heading and of every row, top to bottom, for the
    // screenshots' captions and the tests.
    QString ueberschrift() const;
    QList<QStringList> zeilen() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Cards with a button that opens a screen enable it when the navigator
    // that holds them knows the route; they are placed in it after being built.
    virtual void routenPruefen() {}

    // The card's layout: heading, rebuilt rows, then whatever the card keeps.
    QVBoxLayout* aussen() const { return aussen_; }
    void setzeUeberschrift(const QString& text, const QString& untertitel = {});
    // Drops the rows of the last drawing; new rows go below the heading.
    void leereZeilen();
    KartenZeile* zeileAnzeigen(const QString& links, const QString& rechts);
    KartenZeile* zeileAnzeigen3(const QString& links, const QString& mitte, const QString& rechts);
    // Adds a widget below the rows drawn so far.
    void zeileEinfuegen(QWidget* zeile);

  private:
    QVBoxLayout* aussen_;
    QLabel* ueberschrift_;
    QLabel* untertitel_;
    QWidget* zeilenBereich_;
    QVBoxLayout* zeilenLayout_;
};
