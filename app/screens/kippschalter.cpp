/*
 * Paints a checkable button by hand: QAbstractButton keeps and flips the checked state, and
 * painting only reads that state, the focus and the current size.
 */
#include "screens/kippschalter.h"

#include <QPainter>

Kippschalter::Kippschalter(const QString& name, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The row's text names it for screen readers; nothing is drawn of it.
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Kippschalter::sizeHint() const {
    return {52, 30};
}

void Kippschalter::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bahn = QRectF(rect()).adjusted(3, 7, -3, -7);
    const qreal r = bahn.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? QColor(0x66, 0xbb, 0x6a) : QColor(0xbd, 0xbd, 0xbd));
    p.drawRoundedRect(bahn, r, r);

    const qreal d = height() - 6;
    // At the hinted 52 by 30 the knob is 24 wide and starts at x = 25 when on, at x = 3 when off;
    // the 3 pixels left around it hold the focus ring.
    const QRectF knopf(isChecked() ? width() - d - 3 : 3, 3, d, d);
    if (hasFocus()) {
        p.setBrush(palette().color(QPalette::Highlight).lighter(170));
        p.drawEllipse(knopf.adjusted(-3, -3, 3, 3));
    }
    p.setBrush(isChecked() ? QColor(0x2e, 0x7d, 0x32) : QColor(0xd3, 0x2f, 0x2f));
    p.drawEllipse(knopf);
}
