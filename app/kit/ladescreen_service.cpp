#include "kit/ladescreen_service.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

Ladeueberlagerung::Ladeueberlagerung(QWidget* fenster) : QWidget(fenster), takt_(new QTimer(this)) {
    setObjectName(QStringLiteral("ladescreen"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(fenster->rect());
    fenster->installEventFilter(this);
    fokusVorher_ = QApplication::focusWidget();

    takt_->setInterval(40);
    connect(takt_, &QTimer::timeout, this, [this] {
        winkel_ = (winkel_ + 12) % 360;
        update();
    });
    takt_->start();

    raise();
    show();
    setFocus();
}

void Ladeueberlagerung::schliessen() {
    takt_->stop();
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

    const int d = 56;
    const QRect kreis(width() / 2 - d / 2, height() / 2 - d / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(kreis.adjusted(-12, -12, 12, 12));
    QPen stift(palette().color(QPalette::Highlight), 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(stift);
    p.setBrush(Qt::NoBrush);
    p.drawArc(kreis, -winkel_ * 16, 270 * 16);
}

bool Ladeueberlagerung::eventFilter(QObject* objekt, QEvent* event) {
    if (objekt == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(objekt, event);
}

// Keys end here: neither Tab nor a shortcut reaches the widgets underneath.
void Ladeueberlagerung::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void Ladeueberlagerung::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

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
        liste.last()->schliessen();
    }
}

int LadescreenService::anzahl(const QWidget* context) {
    return static_cast<int>(offene(context).size());
}

Ladescreen::Ladescreen(QWidget* context)
    : ueberlagerung_(new Ladeueberlagerung(context->window())) {}

Ladescreen::~Ladescreen() {
    if (ueberlagerung_) {
        ueberlagerung_->schliessen();
    }
}
