// The title bar of the home screen and of every screen: an optional back
// button, the centred title and room for a button at the right end.
#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

class Titelleiste : public QFrame {
    Q_OBJECT
  public:
    explicit Titelleiste(const QString& titel, bool mitZurueck, QWidget* parent = nullptr);
    void setzeRechts(QWidget* knopf);
    QString titel() const;
    void setzeTitel(const QString& titel);
    QToolButton* zurueckKnopf() const { return zurueck_; }

  signals:
    void zurueck();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* titel_;
    QToolButton* zurueck_ = nullptr;
    QWidget* rechts_;
};
