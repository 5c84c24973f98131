// A layout that sets its widgets side by side, centred, and wraps them onto
// further lines when the width is short.
#pragma once

#include <QLayout>
#include <QList>

class FlussLayout : public QLayout {
  public:
    explicit FlussLayout(QWidget* parent = nullptr, int abstand = 8);
    ~FlussLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int breite) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

  private:
    int ordne(const QRect& rect, bool setzen) const;

    QList<QLayoutItem*> items_;
    int abstand_;
};
