// A short message at the bottom of the window that goes away by itself (the
// confirmation of a copy, say). A new message replaces the one on screen.
#pragma once

#include <QLabel>
#include <chrono>

class QTimer;

class Kurzmeldung : public QLabel {
    Q_OBJECT
  public:
    // Shows `text` over the bottom of the window of `context` for `dauer`.
    static Kurzmeldung* zeigen(QWidget* context, const QString& text,
                               std::chrono::milliseconds dauer = std::chrono::seconds(2));
    // The message the window of `context` shows, or null.
    static Kurzmeldung* aktuelle(const QWidget* context);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* objekt, QEvent* event) override;

  private:
    explicit Kurzmeldung(QWidget* fenster);
    void platzieren();

    QTimer* uhr_;
};
