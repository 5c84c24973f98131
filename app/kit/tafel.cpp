/*
 * Builds the common frame of a screen and paints the rounded panel in it. baueSeite nests a title
 * bar over a scroll area, whose inner widget holds the panel, and links the bar's back signal to
 * the screen. Each part has a Qt parent, so all of them go when the screen is deleted.
 */
#include "kit/tafel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit/bildschirm.h"
#include "kit/titelleiste.h"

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
    // The half-pixel inset puts the middle of the 1 px pen on pixel centres, so the border is not
    // cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

Tafel* baueSeite(Bildschirm* seite, const QString& titel) {
    // The screen must not have a layout yet, since Qt does not replace one that is already set.
    auto* layout = new QVBoxLayout(seite);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* leiste = new Titelleiste(titel, true, seite);
    QObject::connect(leiste, &Titelleiste::zurueck, seite, [seite] { seite->zurueck(); });
    layout->addWidget(leiste);

    auto* blatt = new QScrollArea(seite);
    blatt->setWidgetResizable(true);
    blatt->setFrameShape(QFrame::NoFrame);
    blatt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inhalt = new QWidget(blatt);
    auto* spalte = new QHBoxLayout(inhalt);
    spalte->setContentsMargins(10, 10, 10, 10);
    auto* tafel = new Tafel(inhalt);
    tafel->setMaximumWidth(640);
    // Maximum stops the panel growing past its content's height, so a short screen gets a short
    // panel at the top.
    tafel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    spalte->addWidget(tafel, 1, Qt::AlignTop);
    blatt->setWidget(inhalt);
    layout->addWidget(blatt, 1);
    return tafel;
}
