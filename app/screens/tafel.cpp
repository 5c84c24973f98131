#include "screens/tafel.h"

#include <QPainter>

Tafel::Tafel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("tafel"));
    setFrameShape(QFrame::NoFrame);
}

// Painted like the home cards, not by a style sheet, so that the widgets
// inside keep the plain style.
void Tafel::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Midlight), 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
