/*
 * Shows the address of the manual as selectable text, with a button that hands the site's start
 * page to the system. Both addresses come from one build setting: basisAdresse() normalises it,
 * and seitenAdresse() appends the page to the result. The screen keeps no state of its own, and
 * the button's icon is painted in code instead of being loaded.
 */
#include "screens/form_hilfe.h"

#include <kelvaro_build.h>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ausgabe.h"
#include "kit/farben.h"
#include "kit/titelleiste.h"
#include "kit/urloeffner.h"

namespace {

// A window with an arrow leaving it: "opens outside the program".
QIcon browserSymbol(const QColor& farbe) {
    QPixmap bild(48, 48);
    // A new pixmap has undefined content, so it is cleared first; otherwise leftover pixels could
    // show around the lines.
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(farbe, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The frame is left open at its top right corner, from (22, 8) to (40, 26), because the arrow
    // drawn next runs through that gap to its tip at (40, 8).
    QPainterPath rahmen;
    rahmen.moveTo(22, 8);
    rahmen.lineTo(8, 8);
    rahmen.lineTo(8, 40);
    rahmen.lineTo(40, 40);
    rahmen.lineTo(40, 26);
    p.drawPath(rahmen);
    p.drawLine(QPointF(22, 26), QPointF(40, 8));
    QPainterPath spitze;
    spitze.moveTo(28, 8);
    spitze.lineTo(40, 8);
    spitze.lineTo(40, 20);
    p.drawPath(spitze);
    return QIcon(bild);
}

}  // namespace

QUrl FormHilfe::basisAdresse() {
    QString basis = QString::fromUtf8(kelvaro::build::helpUrl);
    // The page address is appended to it, so the base must end in "/".
    if (!basis.endsWith(QLatin1Char('/'))) {
        // A base that already ends in a slash is left alone, so the joined address never gets a
        // doubled one at this point.
        basis += QLatin1Char('/');
    }
    return QUrl(basis);
}

QString FormHilfe::seitenAdresse() {
    return basisAdresse().toString() + QStringLiteral("index.php?cat=App&page=Anleitung");
}

// All texts of this screen are fixed German texts.
FormHilfe::FormHilfe(QWidget* parent) : Bildschirm(parent) {
    setObjectName(QStringLiteral("formHilfe"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* leiste = new Titelleiste(QStringLiteral("Link zur Hilfe"), true, this);
    connect(leiste, &Titelleiste::zurueck, this, &FormHilfe::zurueck);
    layout->addWidget(leiste);

    auto* mitte = new QVBoxLayout;
    mitte->setContentsMargins(20, 20, 20, 20);
    mitte->addStretch(1);
    adresse_ = new QLabel(seitenAdresse(), this);
    adresse_->setObjectName(QStringLiteral("adresse"));
    adresse_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    adresse_->setAlignment(Qt::AlignCenter);
    adresse_->setWordWrap(true);
    QFont f = adresse_->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setUnderline(true);
    adresse_->setFont(f);
    QPalette link = adresse_->palette();
    // A plain text label is drawn in the WindowText role, so the link colour has to be put there.
    // The label only looks like a link: a click on it opens nothing, the button does that.
    link.setColor(QPalette::WindowText,
                  farben::lesbar(link.color(QPalette::Link), link.color(QPalette::Window)));
    adresse_->setPalette(link);
    mitte->addWidget(adresse_);
    mitte->addSpacing(24);

    oeffnen_ = new QPushButton(QStringLiteral("Link öffnen"), this);
    oeffnen_->setObjectName(QStringLiteral("linkOeffnen"));
    oeffnen_->setIcon(browserSymbol(palette().color(QPalette::ButtonText)));
    oeffnen_->setMinimumHeight(40);
    mitte->addWidget(oeffnen_, 0, Qt::AlignHCenter);
    mitte->addStretch(1);
    layout->addLayout(mitte, 1);

    connect(oeffnen_, &QPushButton::clicked, this, [this] { oeffnen(); });
}

bool FormHilfe::oeffnen() {
    const QUrl adresse = basisAdresse();
    if (urlOeffner::oeffnen(adresse)) {
        return true;
    }
    // The click handler drops the result, so this line is the only trace a failed attempt leaves.
    ausgabe(QStringLiteral("Could not launch ") + adresse.toString());
    return false;
}
