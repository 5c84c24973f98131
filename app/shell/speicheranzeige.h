// A notice over the home screen's cards while the store does not take the
// program's changes (locked, full, read-only, failing): what happens to the
// changes, and where the store lies. Hidden while the store is fine.
#pragma once

#include <QFrame>
#include <optional>

#include "core/ereignis.h"

class QLabel;

class Speicheranzeige : public QFrame {
    Q_OBJECT
  public:
    // Shows the store's state at once and follows its events from then on.
    explicit Speicheranzeige(QWidget* parent = nullptr);

    // The event it last showed; none while hidden.
    std::optional<Ereignis> art() const { return art_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void zeige(Ereignis ereignis, const QString& text);

    QLabel* titel_;
    QLabel* text_;
    std::optional<Ereignis> art_;
};
