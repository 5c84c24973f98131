/*
 * Draws a checkable button as a sliding switch straight from QAbstractButton's own state.
 * paintEvent reads isChecked() and hasFocus() at each repaint, so no position is stored here that
 * could drift from the checked state.
 */
#include "kit/schiebeschalter.h"

#include <QPainter>

namespace {

const QColor kAn(0x2e, 0x7d, 0x32);
const QColor kAus(0xc6, 0x28, 0x28);

}  // namespace

Schiebeschalter::Schiebeschalter(const QString& name, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Schiebeschalter::sizeHint() const {
    return {52, 30};
}

void Schiebeschalter::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF feld = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor farbe = isChecked() ? kAn : kAus;
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    } else {
        p.setPen(Qt::NoPen);
    }
    QColor spur = farbe;
    spur.setAlpha(90);
    p.setBrush(spur);
    p.drawRoundedRect(feld.adjusted(2, 5, -2, -5), (feld.height() - 10) / 2,
                      (feld.height() - 10) / 2);
    const qreal d = feld.height();
    // At the hinted 52 by 30, feld is 48 by 26 from (2, 2), so the thumb is 26 wide and starts at
    // x = 24 when on and x = 2 when off.
    const QRectF daumen(isChecked() ? feld.right() - d : feld.left(), feld.top(), d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(farbe);
    p.drawEllipse(daumen);
}
