// The loading overlay: a modal layer over the whole window with a turning
// indicator, which the user cannot dismiss. Where it guards work that the
// user may stop waiting for, it says what runs and since how long, and after
// a few seconds offers a cancel that ends the wait.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

class Ladeueberlagerung : public QWidget {
    Q_OBJECT
  public:
    // How long the work runs before the cancel is offered.
    static constexpr int kAbbruchNachMs = 3000;

    // `was`: what runs, shown under the indicator; empty shows the indicator
    // alone. `abbrechbar`: the cancel button comes after kAbbruchNachMs.
    explicit Ladeueberlagerung(QWidget* fenster, QString was = {}, bool abbrechbar = false);
    void schliessen();

    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    QString text() const;

  signals:
    // The user stopped waiting.
    void abgebrochen();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* objekt, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void ordne();
    void ticke();
    QRect tafel() const;

    QTimer* takt_;
    int winkel_ = 0;
    QPointer<QWidget> fokusVorher_;
    QString was_;
    QElapsedTimer seit_;
    QLabel* text_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
};

class LadescreenService {
  public:
    // Shows the overlay over the window of `context`; returns at once.
    static void startLadescreen(QWidget* context);
    // Closes the top-most overlay of that window.
    static void stopLadescreen(QWidget* context);
    // How many overlays the window of `context` shows.
    static int anzahl(const QWidget* context);
    // The top-most one, or null.
    static Ladeueberlagerung* oberste(const QWidget* context);
};

// Shows the overlay for as long as it lives, so that an error in the awaited
// operation can never leave it on screen.
class Ladescreen {
  public:
    explicit Ladescreen(QWidget* context, QString was = {}, bool abbrechbar = false);
    ~Ladescreen();
    Ladescreen(const Ladescreen&) = delete;
    Ladescreen& operator=(const Ladescreen&) = delete;

    // Null once the window that held it has gone.
    Ladeueberlagerung* ueberlagerung() const { return ueberlagerung_; }

  private:
    QPointer<Ladeueberlagerung> ueberlagerung_;
};
