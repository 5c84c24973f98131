// The busy indicator of the window: a line at its foot that says what the
// program waits for and since how long, while everything above stays usable.
// It covers nothing and takes no click; several waits show one under the
// other.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;
class QVBoxLayout;

class Wartanzeige : public QWidget {
    Q_OBJECT
  public:
    // How long a wait stays unseen: a fast answer should not flicker.
    static constexpr int kSchonfristMs = 500;

    explicit Wartanzeige(QWidget* parent = nullptr);

    // A wait begins. `text` is asked again every second, so it may follow
    // what the wait is at (a login, then the car's data). A key that waits
    // already keeps its start time and takes the new text.
    void beginne(const QString& schluessel, std::function<QString()> text);
    void ende(const QString& schluessel);
    bool wartet(const QString& schluessel) const;

    // The lines as shown now, one per wait past its grace time.
    QStringList zeilen() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Warten {
        QString schluessel;
        std::function<QString()> text;
        QElapsedTimer seit;
        QLabel* zeile = nullptr;
    };
    void aktualisiere();

    QList<Warten> warten_;
    QVBoxLayout* spalte_;
    QTimer* sekunden_;
    QTimer* dreher_;
    int winkel_ = 0;
};
