/*
 * Shows a rounded dark label over the bottom edge of a window until its single-shot timer deletes
 * it. Callers go through zeigen, which takes the message whose timer still runs or makes a new
 * one, then sets text, place and stacking before it starts the clock. The window is the label's
 * parent, and an event filter on it places the label again after a resize.
 */
#include "kit/kurzmeldung.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include "kit/klartext.h"

namespace {

constexpr int kRand = 16;

}  // namespace

Kurzmeldung::Kurzmeldung(QWidget* fenster) : QLabel(fenster), uhr_(new QTimer(this)) {
    setObjectName(QStringLiteral("kurzmeldung"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setContentsMargins(18, 12, 18, 12);
    // A message tells, it takes no clicks: what lies below stays usable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    uhr_->setSingleShot(true);
    connect(uhr_, &QTimer::timeout, this, &QObject::deleteLater);
    fenster->installEventFilter(this);
}

Kurzmeldung* Kurzmeldung::zeigen(QWidget* context, const QString& text,
                                 std::chrono::milliseconds dauer) {
    QWidget* fenster = context->window();
    Kurzmeldung* meldung = aktuelle(fenster);
    if (meldung == nullptr) {
        meldung = new Kurzmeldung(fenster);
    }
    meldung->setText(klartext::gekuerzt(text));
    meldung->platzieren();
    meldung->show();
    meldung->raise();
    // Starting a timer that already runs begins its time again, so a replaced text gets its full
    // duration.
    meldung->uhr_->start(dauer);
    return meldung;
}

Kurzmeldung* Kurzmeldung::aktuelle(const QWidget* context) {
    const QWidget* fenster = context->window();
    for (auto* m : fenster->findChildren<Kurzmeldung*>(Qt::FindDirectChildrenOnly)) {
        // One whose time is up may still wait for its deletion.
        if (m->uhr_->isActive()) {
            return m;
        }
    }
    return nullptr;
}

void Kurzmeldung::platzieren() {
    const QWidget* fenster = parentWidget();
    // The text's own width counts, at least 280, but the window less both margins is the upper
    // limit: a window of 800 allows 768, one of 300 only 268, which then beats the minimum.
    const int breite = std::min(fenster->width() - 2 * kRand, std::max(280, sizeHint().width()));
    const int hoehe = heightForWidth(breite);
    setGeometry((fenster->width() - breite) / 2, fenster->height() - hoehe - kRand, breite, hoehe);
}

bool Kurzmeldung::eventFilter(QObject* objekt, QEvent* event) {
    if (objekt == parentWidget() && event->type() == QEvent::Resize) {
        platzieren();
    }
    return QLabel::eventFilter(objekt, event);
}

void Kurzmeldung::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QLabel opens its own on the same widget to draw
        // the text on top.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x32, 0x32, 0x32, 235));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    QLabel::paintEvent(event);
}
