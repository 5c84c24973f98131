/*
 * Paints two icons at run time onto transparent square pixmaps, with shapes placed by fixed pixel
 * coordinates.
 */
#include "shell/symbole.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace {

// The coordinates below are absolute for this edge length, so changing it means placing the shapes
// anew.
constexpr int kGroesse = 48;

}  // namespace

QIcon menuSymbol(const QWidget* context) {
    QPixmap bild(kGroesse, kGroesse);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The colour is read once here; after a palette change the icon has to be made again.
    p.setBrush(context->palette().color(QPalette::WindowText));
    // The centres lie at y = 10, 24 and 38, so the column is centred on half the edge.
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(kGroesse / 2.0, 10 + i * 14), 4.5, 4.5);
    }
    return QIcon(bild);
}

QIcon aktualisierenSymbol(const QColor& farbe) {
    QPixmap bild(kGroesse, kGroesse);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF kreis(10, 10, 28, 28);
    p.setPen(QPen(farbe, 4.5, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock: the arc runs
    // from 60 to 350 degrees and leaves a gap of 70.
    p.drawArc(kreis, 60 * 16, 290 * 16);
    // The arrow head at the open end of the arc.
    QPainterPath spitze;
    // At 60 degrees the arc's line passes near (31, 12), which lies inside this triangle.
    spitze.moveTo(27, 4);
    spitze.lineTo(38, 11);
    spitze.lineTo(26, 17);
    spitze.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(farbe);
    p.drawPath(spitze);
    return QIcon(bild);
}
