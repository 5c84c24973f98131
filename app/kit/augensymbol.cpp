/*
 * Draws an eye in the given colour on a transparent square and returns it as an icon, optionally
 * crossed out by a diagonal line.
 */
#include "kit/augensymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon augeSymbol(const QColor& farbe, bool durchgestrichen) {
    constexpr int groesse = 48;
    QPixmap bild(groesse, groesse);
    // A new QPixmap starts with undefined pixels, so it is cleared before painting.
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(farbe, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath lid;
    lid.moveTo(6, 24);
    // The curve reaches only halfway to its control point: y 4 puts the lid's top at 14.
    lid.quadTo(24, 4, 42, 24);
    lid.quadTo(24, 44, 6, 24);
    p.drawPath(lid);
    p.setBrush(farbe);
    p.drawEllipse(QPointF(24, 24), 6, 6);
    if (durchgestrichen) {
        p.setPen(QPen(farbe, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 41), QPointF(39, 7));
    }
    return QIcon(bild);
}
