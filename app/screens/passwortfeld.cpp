/*
 * Joins a line edit and an eye button into one password input that starts hidden. A click on the
 * button flips the state through setzeVerborgen, which sets echo mode, icon and tooltip together;
 * text changes are passed on as geaendert.
 */
#include "screens/passwortfeld.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// Longer than any password a server takes; keeps pasted input bounded.
constexpr int kLaenge = 128;

QIcon augenSymbol(const QColor& farbe, bool durchgestrichen) {
    QPixmap bild(48, 48);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(farbe, 3.5));
    QPainterPath lid;
    // A quadratic curve reaches only halfway to its control point: with controls at y = 4 and 44
    // the lids peak at y = 14 and 34.
    lid.moveTo(4, 24);
    lid.quadTo(24, 4, 44, 24);
    lid.quadTo(24, 44, 4, 24);
    p.drawPath(lid);
    p.setBrush(farbe);
    p.drawEllipse(QPointF(24, 24), 6, 6);
    if (durchgestrichen) {
        p.setPen(QPen(farbe, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 40), QPointF(40, 8));
    }
    return QIcon(bild);
}

}  // namespace

Passwortfeld::Passwortfeld(const QString& text, QWidget* parent)
    : QWidget(parent), feld_(new QLineEdit(text, this)), auge_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Also cuts a longer initial text; textChanged is connected further down, so neither that text
    // nor the cut emits geaendert.
    feld_->setMaxLength(kLaenge);
    feld_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    auge_->setIconSize({22, 22});
    auge_->setAutoRaise(true);
    auge_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(feld_, 1);
    layout->addWidget(auge_);
    setFocusProxy(feld_);

    connect(feld_, &QLineEdit::textChanged, this, &Passwortfeld::geaendert);
    connect(auge_, &QToolButton::clicked, this, [this] { setzeVerborgen(!verborgen_); });
    setzeVerborgen(true);
}

void Passwortfeld::setzeVerborgen(bool verborgen) {
    verborgen_ = verborgen;
    feld_->setEchoMode(verborgen ? QLineEdit::Password : QLineEdit::Normal);
    // The icon shows what a click will do: a plain eye while hidden, a struck one while readable.
    auge_->setIcon(augenSymbol(palette().color(QPalette::WindowText), !verborgen));
    auge_->setToolTip(verborgen ? QStringLiteral("Passwort zeigen")
                                : QStringLiteral("Passwort verbergen"));
    auge_->setAccessibleName(auge_->toolTip());
}
