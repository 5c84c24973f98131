// The loading overlay: a modal layer over the whole window with a turning
// indicator, which the user cannot dismiss.
#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

class Ladeueberlagerung : public QWidget {
    Q_OBJECT
  public:
    explicit Ladeueberlagerung(QWidget* fenster);
    void schliessen();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* objekt, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    QTimer* takt_;
    int winkel_ = 0;
    QPointer<QWidget> fokusVorher_;
};

class LadescreenService {
  public:
    // Shows the overlay over the window of `context`; returns at once.
    static void startLadescreen(QWidget* context);
    // Closes the top-most overlay of that window.
    static void stopLadescreen(QWidget* context);
    // How many overlays the window of `context` shows.
    static int anzahl(const QWidget* context);
};

// Shows the overlay for as long as it lives, so that an error in the awaited
// operation can never leave it on screen.
class Ladescreen {
  public:
    explicit Ladescreen(QWidget* context);
    ~Ladescreen();
    Ladescreen(const Ladescreen&) = delete;
    Ladescreen& operator=(const Ladescreen&) = delete;

  private:
    QPointer<Ladeueberlagerung> ueberlagerung_;
};
