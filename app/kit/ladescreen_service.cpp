/*
 * Covers a window with a dimmed layer that takes the keyboard focus and draws a turning arc in the
 * middle. One timer drives the changes: a tick turns the arc, renews the seconds, may bring up the
 * cancel button, lays out the children and repaints. Layout and painting both start from the panel
 * that tafel computes, so they agree. Overlays are direct children of the window; the service
 * picks the top one by child order, while a Ladescreen closes exactly the one it made.
 */
#include "kit/ladescreen_service.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "l10n/localization_extension.h"

namespace {

constexpr int kKreis = 56;
constexpr int kRand = 16;

}  // namespace

Ladeueberlagerung::Ladeueberlagerung(QWidget* fenster, QString was, bool abbrechbar)
    : QWidget(fenster), takt_(new QTimer(this)), was_(std::move(was)) {
    setObjectName(QStringLiteral("ladescreen"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(fenster->rect());
    fenster->installEventFilter(this);
    // Read before setFocus below moves the focus here; schliessen gives it back to this widget.
    fokusVorher_ = QApplication::focusWidget();
    seit_.start();

    if (!was_.isEmpty()) {
        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("ladescreenText"));
        text_->setTextFormat(Qt::PlainText);
        text_->setWordWrap(true);
        text_->setAlignment(Qt::AlignCenter);
        text_->setForegroundRole(QPalette::Text);
    }
    if (abbrechbar) {
        abbrechen_ = new QPushButton(LocalizationExtension::sp(this).abbrechen(), this);
        abbrechen_->setObjectName(QStringLiteral("ladescreenAbbrechen"));
        abbrechen_->hide();
        connect(abbrechen_, &QPushButton::clicked, this, &Ladeueberlagerung::abgebrochen);
    }

    takt_->setInterval(40);
    connect(takt_, &QTimer::timeout, this, &Ladeueberlagerung::ticke);
    takt_->start();
    // A first tick by hand sets text and layout before the overlay is shown, rather than 40 ms
    // after.
    ticke();

    raise();
    show();
    setFocus();
}

QString Ladeueberlagerung::text() const {
    return text_ != nullptr ? text_->text() : QString();
}

void Ladeueberlagerung::ticke() {
    // 12 degrees every 40 ms make a full turn in 30 ticks, or 1.2 seconds.
    winkel_ = (winkel_ + 12) % 360;
    const qint64 ms = seit_.elapsed();
    if (text_ != nullptr) {
        text_->setText(was_ + QStringLiteral(" · %1 s").arg(ms / 1000));
    }
    // Asking whether the button is still hidden makes this happen once; otherwise every tick would
    // pull the focus to it.
    if (abbrechen_ != nullptr && abbrechen_->isHidden() && ms >= kAbbruchNachMs) {
        abbrechen_->show();
        abbrechen_->setFocus();
    }
    ordne();
    update();
}

// The panel in the middle: the indicator, under it the text and the button.
QRect Ladeueberlagerung::tafel() const {
    // With a text the panel is 320 wide, or less in a window narrower than 352. Without one it is
    // the circle and 12 on each side, 80 in all.
    const int breite = text_ != nullptr ? std::min(width() - 2 * kRand, 320) : kKreis + 2 * 12;
    int hoehe = kKreis + 2 * 12;
    if (text_ != nullptr) {
        // Must be measured at the width ordne gives the label, or the wrapped text would not fit
        // the panel's height.
        hoehe += text_->heightForWidth(breite - 2 * kRand) + kRand / 2;
    }
    // isHidden tells whether the button itself was hidden; isVisible would also be false while the
    // overlay is not yet shown.
    if (abbrechen_ != nullptr && !abbrechen_->isHidden()) {
        hoehe += abbrechen_->sizeHint().height() + kRand / 2;
    }
    return QRect((width() - breite) / 2, (height() - hoehe) / 2, breite, hoehe);
}

void Ladeueberlagerung::ordne() {
    const QRect t = tafel();
    // The first child starts 76 below the panel's top (12 + 56 + 8). With the heights added in
    // tafel, the last one ends 12 above the bottom.
    int y = t.top() + 12 + kKreis + kRand / 2;
    if (text_ != nullptr) {
        const int h = text_->heightForWidth(t.width() - 2 * kRand);
        text_->setGeometry(t.left() + kRand, y, t.width() - 2 * kRand, h);
        y += h + kRand / 2;
    }
    if (abbrechen_ != nullptr && !abbrechen_->isHidden()) {
        const QSize s = abbrechen_->sizeHint();
        abbrechen_->setGeometry(t.center().x() - s.width() / 2, y, s.width(), s.height());
    }
}

void Ladeueberlagerung::schliessen() {
    takt_->stop();
    // Hiding takes the overlay out of the count at once, though its deletion waits for the event
    // loop.
    hide();
    if (fokusVorher_) {
        fokusVorher_->setFocus();
    }
    deleteLater();
}

void Ladeueberlagerung::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 90));

    const QRect t = tafel();
    const QRect kreis(t.center().x() - kKreis / 2, t.top() + 12, kKreis, kKreis);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Base));
    if (text_ == nullptr) {
        p.drawEllipse(kreis.adjusted(-12, -12, 12, 12));
    } else {
        p.drawRoundedRect(t, 12, 12);
    }
    QPen stift(palette().color(QPalette::Highlight), 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(stift);
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, anticlockwise. The minus makes the growing angle
    // turn clockwise; 270 degrees leave a quarter of the circle open.
    p.drawArc(kreis, -winkel_ * 16, 270 * 16);
}

bool Ladeueberlagerung::eventFilter(QObject* objekt, QEvent* event) {
    if (objekt == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        ordne();
    }
    return QWidget::eventFilter(objekt, event);
}

// Keys end here: neither Tab nor a shortcut reaches the widgets underneath.
// Escape is the cancel, once it is offered.
void Ladeueberlagerung::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && abbrechen_ != nullptr && !abbrechen_->isHidden()) {
        abbrechen_->click();
    }
    event->accept();
}

void Ladeueberlagerung::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

// Returning true tells Qt that the Tab is dealt with, so the focus stays. A child passes its Tab
// up to the parent, so one pressed on the cancel button ends here too.
bool Ladeueberlagerung::focusNextPrevChild(bool /*next*/) {
    return true;
}

namespace {

QList<Ladeueberlagerung*> offene(const QWidget* context) {
    QList<Ladeueberlagerung*> liste;
    if (context == nullptr) {
        return liste;
    }
    for (auto* u :
         context->window()->findChildren<Ladeueberlagerung*>(Qt::FindDirectChildrenOnly)) {
        // A closed overlay remains a child until its deferred deletion runs; being hidden marks it
        // as closed.
        if (!u->isHidden()) {
            liste.append(u);
        }
    }
    return liste;
}

}  // namespace

void LadescreenService::startLadescreen(QWidget* context) {
    new Ladeueberlagerung(context->window());
}

void LadescreenService::stopLadescreen(QWidget* context) {
    const auto liste = offene(context);
    if (!liste.isEmpty()) {
        // raise() in the constructor moves a new overlay to the end of the window's children, so
        // the last one found lies on top. With none open the call does nothing.
        liste.last()->schliessen();
    }
}

int LadescreenService::anzahl(const QWidget* context) {
    return static_cast<int>(offene(context).size());
}

Ladeueberlagerung* LadescreenService::oberste(const QWidget* context) {
    const auto liste = offene(context);
    return liste.isEmpty() ? nullptr : liste.last();
}

Ladescreen::Ladescreen(QWidget* context, QString was, bool abbrechbar)
    : ueberlagerung_(new Ladeueberlagerung(context->window(), std::move(was), abbrechbar)) {}

Ladescreen::~Ladescreen() {
    // The window may have deleted the overlay along with its other children; the pointer is null
    // then.
    if (ueberlagerung_) {
        ueberlagerung_->schliessen();
    }
}
