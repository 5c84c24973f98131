/*
 * Opens addresses through replaceable functions and falls back to a message when that fails.
 * oeffnen asks the full replacement first, then the platform replacement or QDesktopServices, and
 * on false calls zeigeAdresse over a window it looks up itself. The two replacements live in
 * function-local statics for the life of the program, so whoever sets one has to put it back.
 */
#include "kit/urloeffner.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/dialoge.h"
#include "l10n/localization_extension.h"

namespace urlOeffner {

namespace {

// Starts as an empty function, which means that nothing is replaced. The reference serves both for
// reading and for setting.
Oeffner& ersatz() {
    static Oeffner o;
    return o;
}

Oeffner& plattform() {
    static Oeffner o;
    return o;
}

// The window the click came from: the active one, else any shown window.
QWidget* fensterDerAnfrage() {
    if (QWidget* aktiv = QApplication::activeWindow()) {
        return aktiv;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow()) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

QDialog* zeigeAdresse(QWidget* context, const QUrl& adresse) {
    const AppLocalizations& sp = LocalizationExtension::sp(context);
    QDialog* dialog = rahmenDialog(context, QStringLiteral("Kelvaro"), 300, 14);
    dialog->setObjectName(QStringLiteral("adresseDialog"));
    // The cast is unchecked and relies on rahmenDialog having given the dialog a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());
    auto* text = new QLabel(sp.adresseNichtGeoeffnet(), dialog);
    text->setObjectName(QStringLiteral("nachricht"));
    text->setWordWrap(true);
    layout->addWidget(text);
    // A read-only field, not a label: it scrolls a long address, and the
    // address can be selected by keyboard as well as by mouse.
    auto* feld = new QLineEdit(adresse.toString(), dialog);
    feld->setObjectName(QStringLiteral("adresse"));
    feld->setReadOnly(true);
    feld->setCursorPosition(0);
    feld->setMinimumWidth(feld->fontMetrics().averageCharWidth() * 36);
    layout->addWidget(feld);

    auto* knoepfe = new QDialogButtonBox(dialog);
    QPushButton* kopieren = knoepfe->addButton(sp.inZwischenablage(), QDialogButtonBox::ActionRole);
    kopieren->setObjectName(QStringLiteral("kopieren"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would copy; this way
    // it still goes to ok.
    kopieren->setAutoDefault(false);
    QPushButton* ok = knoepfe->addButton(sp.ok(), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // The action role does not emit accepted, so copying leaves the dialog open.
    QObject::connect(kopieren, &QPushButton::clicked, feld, [feld] {
        QApplication::clipboard()->setText(feld->text());
        feld->selectAll();
    });
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(knoepfe);
    // open() returns at once; the selection and the focus are set on the dialog already shown, and
    // the caller gets it while the user still reads it.
    dialog->open();
    feld->selectAll();
    feld->setFocus();
    return dialog;
}

bool oeffnen(const QUrl& adresse) {
    if (const Oeffner& o = ersatz()) {
        // The replacement's answer is final: even on false no message appears.
        return o(adresse);
    }
    const bool geoeffnet = plattform() ? plattform()(adresse) : QDesktopServices::openUrl(adresse);
    if (!geoeffnet) {
        // This does not wait for the user, so false is returned while the message is still open.
        zeigeAdresse(fensterDerAnfrage(), adresse);
    }
    return geoeffnet;
}

void setzen(Oeffner oeffner) {
    ersatz() = std::move(oeffner);
}

void setzePlattform(Oeffner oeffner) {
    plattform() = std::move(oeffner);
}

}  // namespace urlOeffner
