/*
 * Shows the connection log and copies a chosen number of its lines. The list shows the whole log;
 * the number in the field only decides how many lines kopieren() takes. An edit of the field goes
 * through anzahlGeaendert() to neuZeichnen(), which reloads the list, limits the field's digits
 * and may correct the count again. Copying and clearing work on the current log record, not on the
 * lines in the view.
 */
#include "screens/form_infos.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "cards/befehlsanzeige.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/datumzeit.h"
#include "cycle/stand.h"
#include "kit/dialoge.h"
#include "kit/tafel.h"
#include "kit/titelleiste.h"
#include "l10n/localization_extension.h"
#include "screens/logmodell.h"

namespace {

// Counts the decimal digits: 0 gives 1, 999 gives 3 and 1000 gives 4. An empty log therefore still
// leaves room for one digit in the field.
int stellen(qsizetype zahl) {
    return int(QString::number(zahl).size());
}

}  // namespace

FormInfos::FormInfos(QWidget* parent)
    : Bildschirm(parent),
      anzahl_(int(aktuellerStand().logging->verbindungen.size())),
      modell_(new LogModell(this)) {
    setObjectName(QStringLiteral("formInfos"));
    const AppLocalizations& sp = LocalizationExtension::sp(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* leiste = new Titelleiste(QStringLiteral("Log der Verbindungen"), true, this);
    connect(leiste, &Titelleiste::zurueck, this, &FormInfos::zurueck);
    layout->addWidget(leiste);

    auto* tafel = new Tafel(this);
    auto* rand = new QVBoxLayout;
    rand->setContentsMargins(10, 10, 10, 10);
    rand->addWidget(tafel);
    layout->addLayout(rand, 1);
    auto* innen = new QVBoxLayout(tafel);
    innen->setContentsMargins(12, 12, 12, 12);
    innen->setSpacing(10);

    auto* reihe = new QHBoxLayout;
    reihe->setSpacing(8);
    clipboard_ = new QPushButton(sp.clipboard(), tafel);
    clipboard_->setObjectName(QStringLiteral("clipboard"));
    auto* label = new QLabel(sp.zeilen(), tafel);
    // The count starts at the full size of the log, so copying without touching the field takes
    // every line there was when the screen opened.
    feld_ = new QLineEdit(QString::number(anzahl_), tafel);
    feld_->setObjectName(QStringLiteral("zeilen"));
    feld_->setAccessibleName(sp.zeilen());
    feld_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), feld_));
    feld_->setInputMethodHints(Qt::ImhDigitsOnly);
    feld_->setAlignment(Qt::AlignRight);
    feld_->setFixedWidth(feld_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    label->setBuddy(feld_);
    delete_ = new QPushButton(sp.delete_(), tafel);
    delete_->setObjectName(QStringLiteral("delete"));
    reihe->addWidget(clipboard_);
    reihe->addStretch(1);
    reihe->addWidget(label);
    reihe->addWidget(feld_);
    reihe->addStretch(1);
    reihe->addWidget(delete_);
    innen->addLayout(reihe);

    liste_ = new QListView(tafel);
    liste_->setObjectName(QStringLiteral("log"));
    liste_->setModel(modell_);
    // One line per row: the view need not measure thousands of rows to lay them out.
    liste_->setUniformItemSizes(true);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setAlternatingRowColors(true);
    liste_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    liste_->setTextElideMode(Qt::ElideRight);
    innen->addWidget(liste_, 1);

    connect(clipboard_, &QPushButton::clicked, this, &FormInfos::kopieren);
    connect(delete_, &QPushButton::clicked, this, &FormInfos::loeschen);
    // textEdited reports only what the user types. When neuZeichnen() shortens the text through
    // the length limit, this handler is not called again, so the two do not call each other in a
    // loop.
    connect(feld_, &QLineEdit::textEdited, this, &FormInfos::anzahlGeaendert);
    neuZeichnen();
}

void FormInfos::neuZeichnen() {
    const Stand stand = aktuellerStand();
    const QStringList& zeilen = stand.logging->verbindungen;
    modell_->setzeZeilen(zeilen);
    // As many digits as the log's line count has. A limit that shrank (after
    // a clear) shortens the field, and the count follows what it shows.
    feld_->setMaxLength(stellen(zeilen.size()));
    // For example, the count is 1200 and the log was cleared to one line. The user shortens the
    // field to 120, the limit of one digit cuts it to 1, and the count becomes 1. Empty text does
    // not parse and leaves the count alone.
    bool ok = false;
    const int gezeigt = feld_->text().toInt(&ok);
    if (ok) {
        anzahl_ = gezeigt;
    }
}

void FormInfos::anzahlGeaendert(const QString& text) {
    bool ok = false;
    const int wert = text.toInt(&ok);
    if (!ok) {
        return;  // an emptied field leaves the count as it was
    }
    // Set before the redraw, because neuZeichnen() may replace it with the shortened number.
    anzahl_ = wert;
    neuZeichnen();
}

void FormInfos::kopieren() {
    const Stand stand = aktuellerStand();
    const QStringList& zeilen = stand.logging->verbindungen;
    // The field limits only the number of digits, not the value: with 500 lines a count of 999 can
    // still be entered. It can also be too large right after a clear.
    if (anzahl_ > zeilen.size()) {
        const AppLocalizations& sp = LocalizationExtension::sp(this);
        showAlertDialog(this, sp.zeilenFehler(), sp.zeilenAnzahl(int(zeilen.size())));
        return;
    }
    // The lines are taken from the front of the list; a count of 0 puts an empty text on the
    // clipboard.
    QApplication::clipboard()->setText(zeilen.mid(0, anzahl_).join(QLatin1Char('\n')));
}

void FormInfos::loeschen() {
    aendereOhneWarten(Programmlauf::aktuell().aendere<Logging>([](Logging& l) {
        // The log is not left empty: one line with the time of clearing takes the place of the old
        // ones.
        l.verbindungen = {datumzeit::format(jetzt(), datumzeit::logZeile) +
                          QStringLiteral(" Log gelöscht")};
    }));
    // The list shows the cleared log at once; the count stays until the field changes.
    modell_->setzeZeilen(aktuellerStand().logging->verbindungen);
}
