/*
 * Builds the settings screen as a column of labelled rows, in which the general settings are
 * edited on a working copy. Each input writes its value into that copy as soon as it is readable,
 * and zurueck() hands the whole copy over in one change when the screen is left. The autostart and
 * notification switches go around the copy and act at the moment they are toggled. Inputs are
 * found again by object name, so the names given in the constructor are part of the screen's
 * interface.
 */
#include "screens/form_config.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "cards/befehlsanzeige.h"
#include "core/async.h"
#include "cycle/stand.h"
#include "kit/autostart.h"
#include "kit/dezimalfilter.h"
#include "kit/dialoge.h"
#include "kit/schiebeschalter.h"
#include "kit/tafel.h"
#include "kit/titelleiste.h"
#include "l10n/localization_extension.h"

namespace {

constexpr int kFeldBreite = 84;

}  // namespace

FormConfig::FormConfig(QWidget* parent)
    : Bildschirm(parent),
      kopie_(aktuellerStand().config->copy()),
      refreshPeriode_(kopie_.sekundenRefreshScreen) {
    setObjectName(QStringLiteral("formConfig"));
    const AppLocalizations& sp = LocalizationExtension::sp(this);

    auto* tafel = baueSeite(this, sp.konfiguration());

    // Must exist before the rows below are made: every row and heading is appended to it, so the
    // order of the calls is the order on the screen.
    eintraege_ = new QVBoxLayout(tafel);
    eintraege_->setContentsMargins(16, 10, 16, 10);
    eintraege_->setSpacing(2);

    // The row helpers keep the pointer to the member and write through it on later input. Their
    // connections have this screen as context, so they end together with the members they write
    // to.
    schalterZeile(sp.loglevelAusfuehrlich(), "logGenau", &kopie_.logGenau);
    schalterZeile(sp.immerKlimastartVorDemLaden(), "immerKlimaVorLaden",
                  &kopie_.immerKlimaVorLaden);
    // The last argument is the greatest number of digits: 3 allows 0 to 999.
    ganzzahlZeile(sp.deltaMinutenBeimLaden(), "deltaLadeMinuten", &kopie_.deltaLadeMinuten, 3);
    dezimalZeile(sp.durchschnittsverbrauchInKW(), "durchschnittsVerbrauch",
                 &kopie_.durchschnittsVerbrauch);
    ganzzahlZeile(sp.abfragezyklusInMinuten(), "zyklus", &kopie_.zyklus, 0);
    // Edits refreshPeriode_ instead of the copy's own field, which gets the value only in
    // zurueck().
    ganzzahlZeile(sp.zeitRefreshScreenInSekunden(), "sekundenRefreshScreen", &refreshPeriode_, 3);
    ganzzahlZeile(sp.zeitDatenabrufNachBefehlInSekunden(), "sekundenBefehl", &kopie_.sekundenBefehl,
                  2);
    ganzzahlZeile(sp.programmAusOhneNeuinitInMinuten(), "neustartMinuten", &kopie_.neustartMinuten,
                  3);
    ganzzahlZeile(sp.anzahlDerLogeintraege(), "loglaenge", &kopie_.loglaenge, 4);
    ganzzahlZeile(QStringLiteral("Statistikeinträge"), "statistikEintraege",
                  &kopie_.statistikEintraege, 4);

    autostartSchalter(sp.mitDemDesktopStarten());
    ueberschrift(sp.benachrichtigungen());
    lokalerSchalter(sp.ladegrenzeErreichtMeldung(), LokalerSchluessel::meldungLadegrenze);
    lokalerSchalter(sp.programmLadestartMeldung(), LokalerSchluessel::meldungProgrammLadestart);
    lokalerSchalter(sp.befehlAufgegebenMeldung(), LokalerSchluessel::meldungBefehlAufgegeben);
    lokalerSchalter(sp.cloudUnerreichbarMeldung(), LokalerSchluessel::meldungCloudUnerreichbar);
    lokalerSchalter(sp.cloudErreichbarMeldung(), LokalerSchluessel::meldungCloudErreichbar);
    lokalerSchalter(sp.speicherMeldungen(), LokalerSchluessel::meldungSpeicher);
}

void FormConfig::zurueck() {
    // A further call after closing must not start a second save.
    if (geschlossenWorden()) {
        return;
    }
    kopie_.sekundenRefreshScreen = refreshPeriode_;
    // Whatever the registry's settings became meanwhile, the copy replaces them.
    aendereOhneWarten(
        Programmlauf::aktuell().aendere<Config>([kopie = kopie_](Config& c) { c = kopie; }));
    // The screen goes without waiting for the save, which works on its own captured copy of the
    // settings.
    schliessen();
}

QLineEdit* FormConfig::feld(const QString& name) const {
    // The search descends into nested children, so an input is found although it sits inside its
    // row's widget. An unknown name gives null.
    return findChild<QLineEdit*>(name);
}

Schiebeschalter* FormConfig::schalter(const QString& name) const {
    return findChild<Schiebeschalter*>(name);
}

Schiebeschalter* FormConfig::neuerSchalter(const QString& label, const QString& name, bool an) {
    auto* s = new Schiebeschalter(label, this);
    s->setObjectName(name);
    // Set before the callers connect to toggled, so that the starting value is not written back as
    // if it were input.
    s->setChecked(an);
    zeile(label, s);
    return s;
}

void FormConfig::schalterZeile(const QString& label, const char* name, bool* ziel) {
    Schiebeschalter* s = neuerSchalter(label, QString::fromLatin1(name), *ziel);
    connect(s, &Schiebeschalter::toggled, this, [ziel](bool an) { *ziel = an; });
}

void FormConfig::lokalerSchalter(const QString& label, LokalerSchluessel schluessel) {
    // The key's name doubles as the object name, by which schalter() finds the switch.
    Schiebeschalter* s = neuerSchalter(label, lokaleEinstellungen::name(schluessel),
                                       lokaleEinstellungen::wert(schluessel));
    connect(s, &Schiebeschalter::toggled, this,
            [schluessel](bool an) { lokaleEinstellungen::setze(schluessel, an); });
}

void FormConfig::autostartSchalter(const QString& label) {
    Schiebeschalter* s = neuerSchalter(label, QStringLiteral("autostart"), autostart::an());
    connect(s, &Schiebeschalter::toggled, this, [this, s](bool an) {
        const QString fehler = autostart::setze(an);
        if (fehler.isEmpty()) {
            return;
        }
        // The switch shows what is on disk, not what was asked for.
        const QSignalBlocker still(s);
        // With signals blocked, putting the switch back does not run this handler again, which
        // would try to set the autostart a second time.
        s->setChecked(autostart::an());
        const AppLocalizations& sp = LocalizationExtension::sp(this);
        showAlertDialog(this, sp.fehler(), sp.autostartFehler(fehler));
    });
}

void FormConfig::ueberschrift(const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QStringLiteral("abschnitt"));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setContentsMargins(0, 14, 0, 4);
    eintraege_->addWidget(l);
}

void FormConfig::ganzzahlZeile(const QString& label, const char* name, int* ziel, int laenge) {
    QLineEdit* f = zahlFeld(label, name, QString::number(*ziel));
    if (laenge > 0) {
        // Digits alone pass, so neither a sign nor a blank can be typed, while an empty field is
        // still allowed.
        f->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f));
        f->setMaxLength(laenge);
        f->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    // A text that is no number (empty, say) keeps the last readable value.
    connect(f, &QLineEdit::textEdited, this, [ziel](const QString& text) {
        // Every edit is read at once, not just the final text: deleting 30 digit by digit passes
        // through 3, and the empty field then leaves 3 in the target.
        bool ok = false;
        const int wert = text.toInt(&ok);
        if (ok) {
            *ziel = wert;
        }
    });
}

void FormConfig::dezimalZeile(const QString& label, const char* name, double* ziel) {
    QLineEdit* f =
        zahlFeld(label, name, QString::number(*ziel, 'f', QLocale::FloatingPointShortest));
    f->setValidator(new DezimalFilter(f));
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(f, &QLineEdit::textEdited, this, [ziel](const QString& text) {
        bool ok = false;
        const double wert = text.toDouble(&ok);
        if (ok) {
            *ziel = wert;
        }
    });
}

QLineEdit* FormConfig::zahlFeld(const QString& label, const char* name, const QString& start) {
    auto* f = new QLineEdit(start, this);
    f->setObjectName(QString::fromLatin1(name));
    f->setAccessibleName(label);
    f->setAlignment(Qt::AlignRight);
    f->setFixedWidth(kFeldBreite);
    zeile(label, f);
    return f;
}

// Adding a widget to a layout moves it to the widget the layout belongs to: the input, created as
// a child of the screen, becomes a child of the row, and the row a child of the panel.
void FormConfig::zeile(const QString& label, QWidget* eingabe) {
    auto* reihe = new QWidget(this);
    auto* h = new QHBoxLayout(reihe);
    h->setContentsMargins(0, 6, 0, 6);
    h->setSpacing(12);
    auto* text = new QLabel(label, reihe);
    // Long labels of some languages take two lines on a narrow window.
    text->setWordWrap(true);
    text->setBuddy(eingabe);
    // The label takes all spare width, which keeps the inputs lined up at the right edge.
    h->addWidget(text, 1);
    h->addWidget(eingabe, 0, Qt::AlignVCenter);
    eintraege_->addWidget(reihe);
}
