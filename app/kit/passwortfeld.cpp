/*
 * Joins a line edit and an eye button that switches between hidden and readable text. The state
 * changes in setzeVerborgen alone, so echo mode, icon and tooltip stay in step. The constructor
 * calls it once to start hidden, after that a click calls it with the opposite of the current
 * state.
 */
#include "kit/passwortfeld.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "kit/augensymbol.h"

namespace {

// Longer than any password a server takes; keeps pasted input bounded.
constexpr int kLaenge = 128;

}  // namespace

Passwortfeld::Passwortfeld(const QString& text, QWidget* parent)
    : QWidget(parent), feld_(new QLineEdit(text, this)), auge_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    feld_->setMaxLength(kLaenge);
    feld_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    auge_->setIconSize({22, 22});
    auge_->setAutoRaise(true);
    auge_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(feld_, 1);
    layout->addWidget(auge_);
    // Focus given to the whole widget goes on to the line edit.
    setFocusProxy(feld_);

    connect(feld_, &QLineEdit::textChanged, this, &Passwortfeld::geaendert);
    connect(auge_, &QToolButton::clicked, this, [this] { setzeVerborgen(!verborgen_); });
    setzeVerborgen(true);
}

void Passwortfeld::setzeVerborgen(bool verborgen) {
    verborgen_ = verborgen;
    feld_->setEchoMode(verborgen ? QLineEdit::Password : QLineEdit::Normal);
    auge_->setIcon(augeSymbol(palette().color(QPalette::WindowText), !verborgen));
    // The tooltip names what the next click does, not the present state.
    auge_->setToolTip(verborgen ? QStringLiteral("Passwort zeigen")
                                : QStringLiteral("Passwort verbergen"));
    // The button shows only an icon, so a screen reader needs these words.
    auge_->setAccessibleName(auge_->toolTip());
}
