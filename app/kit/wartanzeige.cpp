/*
 * Keeps a list of running waits and shows a line for each one older than the grace time. beginne
 * and ende change the list, while aktualisiere alone creates the labels, sets their texts, and
 * decides on visibility and the spinner. One timer refreshes the texts as long as a wait exists,
 * the other turns the arc while something is visible.
 */
#include "kit/wartanzeige.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kKreis = 16;
constexpr int kRand = 8;

}  // namespace

Wartanzeige::Wartanzeige(QWidget* parent)
    : QWidget(parent), sekunden_(new QTimer(this)), dreher_(new QTimer(this)) {
    setObjectName(QStringLiteral("wartanzeige"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    spalte_ = new QVBoxLayout(this);
    // The left margin is 8 + 16 + 8 = 32 px, which keeps the texts clear of the arc drawn there.
    spalte_->setContentsMargins(kRand + kKreis + kRand, 4, kRand, 4);
    spalte_->setSpacing(2);
    // Four refreshes a second let a new second show up at most about 250 ms late.
    sekunden_->setInterval(250);
    connect(sekunden_, &QTimer::timeout, this, &Wartanzeige::aktualisiere);
    dreher_->setInterval(80);
    connect(dreher_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a full turn, which takes about 960 ms.
        winkel_ = (winkel_ + 30) % 360;
        update(QRect(kRand, 0, kKreis + 1, height()));
    });
    hide();
}

void Wartanzeige::beginne(const QString& schluessel, std::function<QString()> text) {
    for (Warten& w : warten_) {
        if (w.schluessel == schluessel) {
            w.text = std::move(text);
            aktualisiere();
            return;
        }
    }
    Warten w{schluessel, std::move(text), {}, nullptr};
    // The clock must run before the first refresh, since elapsed() has no meaning on a timer never
    // started.
    w.seit.start();
    warten_.append(std::move(w));
    sekunden_->start();
    // Seen only once its grace has passed.
    QTimer::singleShot(kSchonfristMs + 10, this, &Wartanzeige::aktualisiere);
}

void Wartanzeige::ende(const QString& schluessel) {
    for (qsizetype i = 0; i < warten_.size(); ++i) {
        if (warten_[i].schluessel == schluessel) {
            // Deleting the label also takes it out of the layout; for a wait still in its grace
            // time the pointer is null and nothing happens.
            delete warten_[i].zeile;
            warten_.removeAt(i);
            break;
        }
    }
    // Also runs for an unknown key, where it merely refreshes. After the last wait it stops both
    // timers and hides the widget.
    aktualisiere();
}

bool Wartanzeige::wartet(const QString& schluessel) const {
    for (const Warten& w : warten_) {
        if (w.schluessel == schluessel) {
            return true;
        }
    }
    return false;
}

QStringList Wartanzeige::zeilen() const {
    QStringList liste;
    for (const Warten& w : warten_) {
        if (w.zeile != nullptr) {
            liste.append(w.zeile->text());
        }
    }
    return liste;
}

void Wartanzeige::aktualisiere() {
    bool sichtbar = false;
    for (Warten& w : warten_) {
        // One reading serves the grace check and the text: 499 ms is skipped, 500 ms shows 0 s and
        // 2750 ms shows 2 s. text() is called inside this loop over warten_, so it must not begin
        // or end a wait itself.
        const qint64 ms = w.seit.elapsed();
        if (ms < kSchonfristMs) {
            continue;
        }
        if (w.zeile == nullptr) {
            w.zeile = new QLabel(this);
            w.zeile->setObjectName(QStringLiteral("warten"));
            w.zeile->setTextFormat(Qt::PlainText);
            w.zeile->setWordWrap(true);
            w.zeile->setForegroundRole(QPalette::Text);
            spalte_->addWidget(w.zeile);
        }
        // Whole seconds, as a clock would count them.
        w.zeile->setText(w.text() + QStringLiteral(" · %1 s").arg(ms / 1000));
        sichtbar = true;
    }
    if (warten_.isEmpty()) {
        sekunden_->stop();
    }
    // start() on a running timer would begin its interval anew, so it is called only when the
    // timer is stopped.
    if (sichtbar && !dreher_->isActive()) {
        dreher_->start();
    } else if (!sichtbar) {
        dreher_->stop();
    }
    setVisible(sichtbar);
}

void Wartanzeige::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect kreis(kRand, (height() - kKreis) / 2, kKreis, kKreis);
    QPen stift(palette().color(QPalette::Highlight), 2.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(stift);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the arc
    // turn clockwise, and 270 degrees leave a quarter open.
    p.drawArc(kreis, -winkel_ * 16, 270 * 16);
}
