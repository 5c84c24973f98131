/*
 * Draws cards and their rows, and manages the rows' lifetime. A card's constructor sets up the
 * heading, a hidden subtitle and an empty row area; a derived card then fills it by dropping the
 * old rows and adding new ones. Rows sit in a container of their own, so a rebuild leaves alone
 * what a card has added to the outer layout. Frames are painted from the current palette at each
 * paint.
 */
#include "kit/karte.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/klartext.h"

KartenZeile::KartenZeile(const QStringList& texte, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("zeile"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    for (int i = 0; i < texte.size(); ++i) {
        // The texts are cut and shown as plain text, so markup in them is displayed literally and
        // texte() returns the shortened form.
        auto* feld = new QLabel(klartext::gekuerzt(texte[i]), this);
        feld->setTextFormat(Qt::PlainText);
        feld->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The first test wins, so a single text is aligned left although it is also the last.
        if (i == 0) {
            feld->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else if (i == texte.size() - 1) {
            feld->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            feld->setAlignment(Qt::AlignCenter);
        }
        // The first column gets the larger share of spare width: 3 to 2 in a row of two, 3 to 2 to
        // 2 in a row of three.
        layout->addWidget(feld, i == 0 ? 3 : 2);
        felder_.append(feld);
    }
}

// Painted here rather than by a style sheet: a sheet on the window would put
// every widget under the slower style sheet style.
void KartenZeile::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Window));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

QStringList KartenZeile::texte() const {
    QStringList liste;
    for (const QLabel* f : felder_) {
        liste.append(f->text());
    }
    return liste;
}

QLabel* KartenZeile::feld(int i) const {
    // Null when `i` is out of range, so callers must check an index they are not sure of.
    return felder_.value(i);
}

Karte::Karte(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("karte"));
    setFrameShape(QFrame::NoFrame);
    aussen_ = new QVBoxLayout(this);
    aussen_->setContentsMargins(14, 12, 14, 12);
    aussen_->setSpacing(6);

    ueberschrift_ = new QLabel(this);
    ueberschrift_->setObjectName(QStringLiteral("ueberschrift"));
    ueberschrift_->setTextFormat(Qt::PlainText);
    QFont f = ueberschrift_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    ueberschrift_->setFont(f);
    untertitel_ = new QLabel(this);
    untertitel_->setObjectName(QStringLiteral("untertitel"));
    untertitel_->setTextFormat(Qt::PlainText);
    // Stays hidden until setzeUeberschrift() gets a non-empty subtitle, so it leaves no gap under
    // the heading.
    untertitel_->hide();
    aussen_->addWidget(ueberschrift_);
    aussen_->addWidget(untertitel_);

    // Everything inside this widget counts as a row and is deleted by leereZeilen(); lasting
    // controls belong in aussen() instead.
    zeilenBereich_ = new QWidget(this);
    zeilenLayout_ = new QVBoxLayout(zeilenBereich_);
    zeilenLayout_->setContentsMargins(0, 0, 0, 0);
    zeilenLayout_->setSpacing(4);
    aussen_->addWidget(zeilenBereich_);
}

void Karte::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Midlight), 1));
    p.setBrush(palette().color(QPalette::Base));
    // The 1-pixel pen is centred on the path; moving the path in by half a pixel keeps the whole
    // line inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void Karte::showEvent(QShowEvent* event) {
    // Checked at each showing rather than in the constructor, where the card is not yet in its
    // navigator and a derived override could not run.
    routenPruefen();
    QFrame::showEvent(event);
}

QString Karte::ueberschrift() const {
    return ueberschrift_->text();
}

QList<QStringList> Karte::zeilen() const {
    QList<QStringList> liste;
    // Only direct children of type KartenZeile are listed; other widgets added by zeileEinfuegen()
    // are left out. The order is that of the container's children, so it follows the order in
    // which rows were created.
    for (const auto* z : zeilenBereich_->findChildren<KartenZeile*>(Qt::FindDirectChildrenOnly)) {
        liste.append(z->texte());
    }
    return liste;
}

void Karte::setzeUeberschrift(const QString& text, const QString& untertitel) {
    ueberschrift_->setText(text);
    untertitel_->setText(untertitel);
    untertitel_->setVisible(!untertitel.isEmpty());
}

void Karte::leereZeilen() {
    while (QLayoutItem* item = zeilenLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deferred, so a row's own signal may trigger the redraw that removes it.
            w->deleteLater();
            // Gone from the row list at once, not only when the deletion runs.
            w->setParent(nullptr);
        }
        // Frees only the layout's entry; the widget goes by its own deferred deletion.
        delete item;
    }
}

KartenZeile* Karte::zeileAnzeigen(const QString& links, const QString& rechts) {
    auto* zeile = new KartenZeile({links, rechts}, zeilenBereich_);
    zeileEinfuegen(zeile);
    return zeile;
}

KartenZeile* Karte::zeileAnzeigen3(const QString& links, const QString& mitte,
                                   const QString& rechts) {
    auto* zeile = new KartenZeile({links, mitte, rechts}, zeilenBereich_);
    zeileEinfuegen(zeile);
    return zeile;
}

void Karte::zeileEinfuegen(QWidget* zeile) {
    // The container becomes the owner even of a widget built with another parent. Pointers to it,
    // like those returned by zeileAnzeigen(), must not be used after the next leereZeilen().
    if (zeile->parentWidget() != zeilenBereich_) {
        zeile->setParent(zeilenBereich_);
    }
    zeilenLayout_->addWidget(zeile);
}
