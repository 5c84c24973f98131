#include "kit/zahldialog.h"

#include <qcoro/qcorosignal.h>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "kit/dialoge.h"
#include "kit/farben.h"

ZahlDialog::ZahlDialog(QWidget* context, const QString& titel, const QString& beschriftung,
                       const QString& text, int laenge, const QString& okText,
                       const QString& abbrechenText, bool okZuerst,
                       std::function<bool(const QString&)> annehmen)
    : QDialog(context ? context->window() : nullptr),
      feld_(new QLineEdit(this)),
      ok_(new QPushButton(okText, this)),
      abbrechen_(new QPushButton(abbrechenText, this)),
      annehmen_(std::move(annehmen)),
      letzterGueltiger_(text) {
    setObjectName(QStringLiteral("zahlDialog"));
    setWindowTitle(titel);
    setWindowModality(Qt::WindowModal);
    rahmen(this);

    auto* layout = new QVBoxLayout(this);
    auto* kopf = new QLabel(titel, this);
    kopf->setObjectName(QStringLiteral("titel"));
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    layout->addWidget(kopf);
    if (!beschriftung.isEmpty()) {
        auto* label = new QLabel(beschriftung, this);
        label->setBuddy(feld_);
        layout->addWidget(label);
    }
    feld_->setObjectName(QStringLiteral("zahl"));
    feld_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(laenge)), feld_));
    feld_->setMaxLength(laenge);
    feld_->setText(text);
    feld_->selectAll();
    feld_->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(feld_);
    connect(feld_, &QLineEdit::textEdited, this, [this] {
        feld_->setPalette(palette());
        feld_->setToolTip({});
    });

    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    if (okZuerst) {
        knoepfe->addWidget(ok_);
        knoepfe->addWidget(abbrechen_);
    } else {
        knoepfe->addWidget(abbrechen_);
        knoepfe->addWidget(ok_);
    }
    layout->addLayout(knoepfe);
    ok_->setDefault(true);
    // Enter and keypad Enter reach the default button; the field does not
    // confirm on its own, or one key press would confirm twice: the first time
    // refused and the field reset, the second time with the reset value.
    connect(ok_, &QPushButton::clicked, this, &ZahlDialog::accept);
    connect(abbrechen_, &QPushButton::clicked, this, &QDialog::reject);
    feld_->setFocus();
}

void ZahlDialog::accept() {
    // Every way of confirming passes here, so none closes on a refused text.
    if (!annehmen_ || annehmen_(feld_->text())) {
        QDialog::accept();
        return;
    }
    // The dialog stays open; the field shows the last readable value again, marked.
    feld_->setText(letzterGueltiger_);
    feld_->selectAll();
    QPalette rot = feld_->palette();
    rot.setColor(QPalette::Text,
                 farben::lesbar(QColor(0xc6, 0x28, 0x28), rot.color(QPalette::Base)));
    // The value is selected for typing over; the mark shows in the selection too.
    rot.setColor(QPalette::Highlight, farben::lesbar(QColor(0xc6, 0x28, 0x28), QColor(Qt::white)));
    rot.setColor(QPalette::HighlightedText, Qt::white);
    feld_->setPalette(rot);
    feld_->setToolTip(QStringLiteral("0-100"));
    feld_->setFocus();
}

QCoro::Task<std::optional<QString>> ZahlDialog::frage(ZahlDialog* dialog) {
    // Deleted only after the result is read: the awaited signal is delivered
    // queued, and a deleted sender would swallow it.
    QPointer<ZahlDialog> halter(dialog);
    dialog->open();
    const int ergebnis = co_await qCoro(dialog, &QDialog::finished);
    if (!halter) {
        co_return std::nullopt;
    }
    const QString text = halter->feld_->text();
    halter->deleteLater();
    if (ergebnis != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return text;
}
