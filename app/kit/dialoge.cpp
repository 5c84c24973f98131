/*
 * Creates window-modal dialogs in layers: a bare frame with a column layout, then a titled message
 * on top of it, then the buttons of the alert or the question. The alert is handed back while
 * still open and deletes itself when closed. The question is a coroutine that suspends until the
 * dialog finishes, so it takes over the deletion itself.
 */
#include "kit/dialoge.h"

#include <qcoro/qcorosignal.h>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/farben.h"
#include "kit/klartext.h"
#include "l10n/localization_extension.h"

void rahmen(QDialog* dialog) {
    // The type selector keeps the border to the dialog; without it the labels and buttons inside
    // would inherit the rule.
    dialog->setStyleSheet(QStringLiteral("QDialog { border: 1px solid palette(dark); }"));
}

QDialog* rahmenDialog(QWidget* context, const QString& titel, int mindestbreite, int abstand) {
    // With a null `context` the dialog has no parent, so only its closing deletes it.
    auto* dialog = new QDialog(context != nullptr ? context->window() : nullptr);
    dialog->setWindowTitle(titel);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(mindestbreite);
    rahmen(dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(abstand);
    return dialog;
}

namespace {

QDialog* neuerDialog(QWidget* context, const QString& title, const QString& message) {
    QDialog* dialog = rahmenDialog(context, klartext::gekuerzt(title, 80), 280, 14);
    // The cast relies on rahmenDialog() installing a QVBoxLayout; another layout type there would
    // break this and the cast in showConfirmationDialog().
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());
    // The title is drawn in the dialog as well: not every window manager shows one.
    // Both texts may come from outside (a server's or the cloud's error text):
    // shown as plain text, cut to what a dialog can show.
    auto* kopf = new QLabel(klartext::umbrechbar(klartext::gekuerzt(title)), dialog);
    kopf->setTextFormat(Qt::PlainText);
    kopf->setObjectName(QStringLiteral("titel"));
    QFont f = kopf->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    kopf->setFont(f);
    kopf->setWordWrap(true);
    auto* text = new QLabel(klartext::umbrechbar(klartext::gekuerzt(message)), dialog);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("nachricht"));
    text->setWordWrap(true);
    // As wide as Qt makes a wrapped label anyway, whatever the text holds.
    for (QLabel* l : {kopf, text}) {
        // A maximum, not a fixed width: short texts stay narrow, and longer ones wrap at about 80
        // average characters of the label's own font, so the bold title gets its own limit.
        l->setMaximumWidth(l->fontMetrics().averageCharWidth() * 80);
    }
    layout->addWidget(kopf);
    layout->addWidget(text);
    return dialog;
}

}  // namespace

QDialog* showAlertDialog(QWidget* context, const QString& title, const QString& message) {
    QDialog* dialog = neuerDialog(context, title, message);
    dialog->setObjectName(QStringLiteral("alertDialog"));
    auto* knoepfe = new QDialogButtonBox(dialog);
    QPushButton* ok =
        knoepfe->addButton(LocalizationExtension::sp(context).ok(), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // Only the button needs wiring; Escape reaches QDialog's own reject().
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    dialog->layout()->addWidget(knoepfe);
    dialog->open();
    ok->setFocus();
    return dialog;
}

QCoro::Task<bool> showConfirmationDialog(QWidget* context) {
    // The dialog belongs to the window of `context` and can be destroyed with it during the wait;
    // the QPointer then turns null. `context` itself is not used after the wait.
    QPointer<QDialog> dialog =
        neuerDialog(context, QStringLiteral("Frage"), QStringLiteral("Alles Löschen?"));
    dialog->setObjectName(QStringLiteral("confirmationDialog"));
    auto* nein = new QPushButton(QStringLiteral("Nein"), dialog);
    auto* ja = new QPushButton(QStringLiteral("Ja"), dialog);
    nein->setObjectName(QStringLiteral("nein"));
    ja->setObjectName(QStringLiteral("ja"));
    const farben::Akzent akzent = farben::akzent(ja->palette());
    // Both colours come from akzent(), so the label keeps its contrast on the highlight of a light
    // or a dark palette.
    ja->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2;"
                                     " padding: 5px 18px; border-radius: 3px; }")
                          .arg(akzent.grund.name(), akzent.schrift.name()));
    QObject::connect(nein, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ja, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* reihe = new QHBoxLayout;
    reihe->addStretch();
    reihe->addWidget(nein);
    reihe->addWidget(ja);
    static_cast<QVBoxLayout*>(dialog->layout())->addLayout(reihe);
    // Focus starts on "Nein", so a hasty press of Enter or Space does not confirm the deletion.
    nein->setFocus();

    // Kept until the answer is read: the awaited signal is delivered queued,
    // and a dialog that deleted itself on closing would swallow it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    // finished() carries the result code: accept() from "Ja" gives Accepted, while reject() from
    // "Nein" or Escape gives Rejected and so false.
    const int ergebnis = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) {
        // Needed because the deletion on closing was switched off above; without it, each question
        // would leave a hidden dialog behind until its window goes.
        dialog->deleteLater();
    }
    co_return ergebnis == QDialog::Accepted;
}
