/*
 * Draws a battery at a given pixel size and collects several such pictures in one icon. Nearly all
 * measures are shares of the edge length, so the shape scales, while minimum line widths keep
 * small pictures readable. The layers are painted from back to front: terminal, body, fill and,
 * while charging, the bolt.
 */
#include "shell/traysymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

namespace {

const QColor kRand(0x26, 0x32, 0x38);
const QColor kInnen(0xff, 0xff, 0xff, 0xd8);
const QColor kVoll(0x2e, 0x7d, 0x32);
const QColor kHalb(0xef, 0x6c, 0x00);
const QColor kLeer(0xc6, 0x28, 0x28);
const QColor kBlitz(0xff, 0xd6, 0x00);

// Each limit belongs to the band above it: 19 gives kLeer, 20 and 49 give kHalb, 50 gives kVoll.
QColor fuellfarbe(int stand) {
    if (stand < 20) {
        return kLeer;
    }
    return stand < 50 ? kHalb : kVoll;
}

}  // namespace

QPixmap zeichneTraySymbol(int stand, bool laedt, int groesse) {
    // A level outside the range, such as -1, is drawn as the nearest bound, so the fill stays
    // within the frame.
    stand = std::clamp(stand, 0, 100);
    const double g = groesse;
    QPixmap bild(groesse, groesse);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);

    // At 16 pixels g / 14 is about 1.14, so the minimum of 1.5 applies; at 22 the share takes over
    // with about 1.57.
    const double strich = std::max(1.5, g / 14.0);
    const QRectF koerper(g * 0.24, g * 0.14, g * 0.52, g * 0.82);
    // The extra half line takes the terminal down to the inner edge of the body's outline, so no
    // gap shows between them.
    const QRectF pol(g * 0.38, g * 0.04, g * 0.24, g * 0.10 + strich / 2);
    const double rundung = g * 0.07;

    p.setPen(Qt::NoPen);
    p.setBrush(kRand);
    p.drawRoundedRect(pol, rundung / 2, rundung / 2);
    p.setPen(QPen(kRand, strich));
    p.setBrush(kInnen);
    p.drawRoundedRect(koerper, rundung, rundung);

    // The fill rises from the bottom inside the frame.
    const QRectF innen = koerper.adjusted(strich * 1.2, strich * 1.2, -strich * 1.2, -strich * 1.2);
    // At 64 pixels the inside is about 41.5 high, so a level of 50 fills about 20.8 of it.
    const double hoehe = innen.height() * stand / 100.0;
    if (hoehe > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fuellfarbe(stand));
        p.drawRect(QRectF(innen.left(), innen.bottom() - hoehe, innen.width(), hoehe));
    }

    if (laedt) {
        const QRectF feld(g * 0.16, g * 0.24, g * 0.68, g * 0.66);
        // The corners are shares of feld from 0 to 1, which the loop below turns into pixels.
        const QPolygonF blitz{
            QPointF(0.62, 0.00), QPointF(0.16, 0.58), QPointF(0.47, 0.58),
            QPointF(0.36, 1.00), QPointF(0.84, 0.40), QPointF(0.53, 0.40),
        };
        QPolygonF punkte;
        for (const QPointF& q : blitz) {
            punkte << QPointF(feld.left() + q.x() * feld.width(),
                              feld.top() + q.y() * feld.height());
        }
        p.setPen(
            QPen(kRand, std::max(1.0, strich * 0.7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kBlitz);
        p.drawPolygon(punkte);
    }
    return bild;
}

QIcon traySymbol(int stand, bool laedt) {
    QIcon icon;
    // Every size gets its own drawing, so line widths suit it instead of being scaled from another
    // picture.
    for (const int groesse : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(zeichneTraySymbol(stand, laedt, groesse));
    }
    return icon;
}
