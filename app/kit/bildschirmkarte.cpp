/*
 * Builds cards for screens on top of Karte: the heading goes through the base class, and rows of
 * text and control are appended to the card's outer layout, below the base class's row area.
 */
#include "kit/bildschirmkarte.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Bildschirmkarte::Bildschirmkarte(const QString& ueberschrift, QWidget* parent) : Karte(parent) {
    setzeUeberschrift(ueberschrift);
    if (ueberschrift.isEmpty()) {
        // The label is a private member of Karte, so it is found by its object name; hidden, it
        // takes up no height.
        if (auto* kopf = findChild<QLabel*>(QStringLiteral("ueberschrift"))) {
            kopf->hide();
        }
    }
}

QHBoxLayout* Bildschirmkarte::zeile(const QString& text, QWidget* rechts) {
    auto* reihe = new QHBoxLayout;
    // The buddy makes "&" a mnemonic marker; texts such as "Datum&Uhrzeit" keep theirs.
    auto* label = new QLabel(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
    label->setWordWrap(true);
    label->setBuddy(rechts);
    reihe->addWidget(label, 1);
    reihe->addWidget(rechts, 0, Qt::AlignRight | Qt::AlignVCenter);
    // The row has no parent until here; adding it to the card's layout also makes `rechts` a child
    // of the card.
    aussen()->addLayout(reihe);
    return reihe;
}

QCheckBox* neuerSchalter(const QString& name, QWidget* parent) {
    auto* schalter = new QCheckBox(parent);
    schalter->setAccessibleName(name);
    schalter->setToolTip(name);
    return schalter;
}
