/*
 * Lays out a bar in a one-row grid where the title label covers all three columns and the buttons
 * lie over its ends. The constructor creates the label first, so the later siblings are stacked
 * above it and stay clickable. Title texts pass through klartext::gekuerzt, both at construction
 * and in setzeTitel, so titel() returns the shortened form and not necessarily the text passed in.
 */
#include "kit/titelleiste.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include "kit/hinweise.h"
#include "kit/klartext.h"

Titelleiste::Titelleiste(const QString& titel, bool mitZurueck, QWidget* parent)
    : QFrame(parent),
      titel_(new QLabel(klartext::gekuerzt(titel), this)),
      rechts_(new QWidget(this)) {
    setObjectName(QStringLiteral("titelleiste"));
    setMinimumHeight(52);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);

    QFont f = titel_->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    titel_->setFont(f);
    titel_->setObjectName(QStringLiteral("titel"));
    titel_->setTextFormat(Qt::PlainText);
    titel_->setAlignment(Qt::AlignCenter);
    // The title spans the whole bar so that it stays centred whatever sits at the sides.
    layout->addWidget(titel_, 0, 0, 1, 3);
    layout->setColumnStretch(1, 1);

    // Without a back button zurueck_ stays null, and zurueckKnopf() returns null as well.
    if (mitZurueck) {
        zurueck_ = new QToolButton(this);
        zurueck_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
        zurueck_->setIconSize({24, 24});
        zurueck_->setAutoRaise(true);
        zurueck_->setToolTip(hinweis(this, Hinweis::Zurueck));
        // The button shows only an icon, so screen readers need the tooltip's text as its name.
        zurueck_->setAccessibleName(zurueck_->toolTip());
        connect(zurueck_, &QToolButton::clicked, this, &Titelleiste::zurueck);
        layout->addWidget(zurueck_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // This layout must exist before setzeRechts is called, which adds to it without a check.
    rechts_->setLayout(new QHBoxLayout);
    rechts_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rechts_, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // Room for the buttons at both sides, so that a long title never runs under them.
    titel_->setContentsMargins(44, 0, 44, 0);
}

void Titelleiste::setzeRechts(QWidget* knopf) {
    // The layout makes rechts_ the parent of the button. A further call puts its button beside the
    // earlier one instead of replacing it.
    rechts_->layout()->addWidget(knopf);
}

void Titelleiste::setzeTitel(const QString& titel) {
    titel_->setText(klartext::gekuerzt(titel));
}

QString Titelleiste::titel() const {
    return titel_->text();
}

void Titelleiste::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Midlight));
    // QRect's bottom is its last row, so at a height of 52 the line lies at y = 51, inside the
    // bar.
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}
