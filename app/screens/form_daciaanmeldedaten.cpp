/*
 * Lets the user edit the login record and try it out, on a working copy kept beside the basis it
 * was taken from. Input goes into the copy at once; when the registry's record changes meanwhile,
 * nachladen() merges the two, and leaving merges the copy's changes into whatever record is then
 * in force. The checkbox in the title bar is separate and saves its setting when toggled. A test
 * login runs on the working copy itself, so leaving during one has to wait for its end before
 * storing. The coroutines can outlive the screen and therefore check a QPointer after each wait
 * before touching it.
 */
#include "screens/form_daciaanmeldedaten.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <tuple>
#include <utility>
#include <vector>

#include "core/async.h"
#include "cycle/programmlauf.h"
#include "cycle/stand.h"
#include "kit/augensymbol.h"
#include "kit/bildschirmkarte.h"
#include "kit/dialoge.h"
#include "kit/mitladescreen.h"
#include "kit/titelleiste.h"
#include "l10n/anmeldemeldung.h"
#include "l10n/localization_extension.h"

namespace {

const QStringList kLaender{QStringLiteral("AT"), QStringLiteral("DE"), QStringLiteral("SE"),
                           QStringLiteral("GB"), QStringLiteral("IT")};

// Texts the catalogue has no key for: German for a German interface, else English.
QString text(const QWidget* context, const char* deutsch, const char* englisch) {
    const bool de = LocalizationExtension::sp(context).localeName() == QLatin1String("de");
    return QString::fromUtf8(de ? deutsch : englisch);
}

// Overwrites a text's characters before it is released, where nothing else shares them.
void ueberschreibe(QString& geheim) {
    // QString shares its buffer between copies. Filling a shared one would first make a private
    // copy and blank only that, so here just this reference is dropped.
    if (!geheim.isDetached()) {
        geheim.clear();
        return;
    }
    // The buffer has no other holder, so the fill works in place on the characters themselves.
    geheim.fill(QChar(u'\0'));
    geheim.clear();
}

// Makes a framed row of radio buttons and appends it to the given layout. Each button's id is the
// very value stored in the record, so idClicked can be assigned to the field as it is and
// button(value) finds the button to check. The group belongs to the frame and goes with it.
QButtonGroup* knopfGruppe(QWidget* eltern, QVBoxLayout* ziel, const QString& ueberschrift,
                          const std::vector<std::pair<QString, int>>& knoepfe) {
    auto* kasten = new QGroupBox(ueberschrift, eltern);
    auto* reihe = new QHBoxLayout(kasten);
    auto* gruppe = new QButtonGroup(kasten);
    for (const auto& [beschriftung, wert] : knoepfe) {
        auto* knopf = new QRadioButton(beschriftung, kasten);
        gruppe->addButton(knopf, wert);
        reihe->addWidget(knopf);
    }
    reihe->addStretch();
    ziel->addWidget(kasten);
    return gruppe;
}

// Puts into `ziel` what `kopie` changed against `basis`, field by field; the
// rest of `ziel` stays. The session (account, token and its time) goes as one
// piece: when both sides have a new one, the later login's stays.
void uebernimmAenderungen(const DaciaAnmeldedaten& basis, const DaciaAnmeldedaten& kopie,
                          DaciaAnmeldedaten& ziel) {
    // Compares copy and basis, not copy and target: an untouched field keeps what the target has.
    // With the VIN A in the basis, B in the copy and C in the target, B wins; with A in the copy
    // as well, C stays.
    const auto feld = [&](auto glied) {
        if (kopie.*glied != basis.*glied) {
            ziel.*glied = kopie.*glied;
        }
    };
    feld(&DaciaAnmeldedaten::id);
    feld(&DaciaAnmeldedaten::daciaName);
    feld(&DaciaAnmeldedaten::daciaPasswort);
    feld(&DaciaAnmeldedaten::vin);
    feld(&DaciaAnmeldedaten::country);
    feld(&DaciaAnmeldedaten::geaendert);
    feld(&DaciaAnmeldedaten::proxyBenutzen);
    feld(&DaciaAnmeldedaten::loginServerAuswahl);
    feld(&DaciaAnmeldedaten::loginServerAktuell);
    feld(&DaciaAnmeldedaten::tokenModeAuswahl);
    feld(&DaciaAnmeldedaten::tokenModeAktuell);
    // The three are compared together, so a change in one of them makes the session count as new.
    const auto sitzung = [](const DaciaAnmeldedaten& d) {
        return std::tie(d.accountId, d.id_token, d.tokenTime);
    };
    const bool hierNeu = sitzung(kopie) != sitzung(basis);
    const bool dortNeu = sitzung(ziel) != sitzung(basis);
    // The copy's session goes over if the target still has the old one, or if the copy's token is
    // the later. With equal times the target's stays. Mixing the parts would pair a token with
    // another login's account or time.
    if (hierNeu && (!dortNeu || kopie.tokenTime > ziel.tokenTime)) {
        ziel.accountId = kopie.accountId;
        ziel.id_token = kopie.id_token;
        ziel.tokenTime = kopie.tokenTime;
    }
}

}  // namespace

// The working copy is held by a shared pointer because a test login is given the same object and
// may outlast the screen. The basis is taken from the copy, so kopie_ has to be initialised before
// basis_.
FormDaciaAnmeldedaten::FormDaciaAnmeldedaten(QWidget* parent)
    : Bildschirm(parent),
      kopie_(std::make_shared<DaciaAnmeldedaten>(aktuellerStand().daciaAnmeldedaten->copy())),
      basis_(*kopie_),
      abfrageEin_(aktuellerStand().config->daciaAbfrageEin) {
    setObjectName(QStringLiteral("FormDaciaAnmeldedaten"));
    const auto& sp = LocalizationExtension::sp(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    leiste_ = new Titelleiste({}, true, this);
    connect(leiste_, &Titelleiste::zurueck, this, &FormDaciaAnmeldedaten::zurueck);
    abfrage_ = new QCheckBox(leiste_);
    abfrage_->setObjectName(QStringLiteral("abfrage"));
    abfrage_->setAccessibleName(QStringLiteral("Abfrage"));
    leiste_->setzeRechts(abfrage_);
    // Reacts to toggled, which setChecked() emits too; neuZeichnen() therefore blocks the signal
    // when it sets the box.
    connect(abfrage_, &QCheckBox::toggled, this,
            [this](bool an) { ohneWarten(abfrageUmschalten(an)); });
    layout->addWidget(leiste_);

    auto* flaeche = new QScrollArea(this);
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    auto* spalte = new QWidget(flaeche);
    auto* aussen = new QVBoxLayout(spalte);
    aussen->setContentsMargins(12, 12, 12, 12);
    flaeche->setWidget(spalte);
    // A centred column: on a wide window a switch stays near its text.
    spalte->setMaximumWidth(760);
    flaeche->setAlignment(Qt::AlignHCenter);
    layout->addWidget(flaeche, 1);

    auto* karte = new Bildschirmkarte(sp.daciaAnmeldedaten(), spalte);
    aussen->addWidget(karte);
    aussen->addStretch();
    auto* felder = new QFormLayout;
    felder->setRowWrapPolicy(QFormLayout::WrapLongRows);
    felder->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    karte->inhalt()->addLayout(felder);

    name_ = new QLineEdit(kopie_->daciaName, karte);
    name_->setObjectName(QStringLiteral("loginName"));
    name_->setMaxLength(254);
    name_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
    felder->addRow(sp.loginName(), name_);
    // textEdited comes from typing alone, so the setText() calls in nachladen() do not write back
    // into the copy. The other text fields rely on this as well.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& t) { kopie_->daciaName = t; });

    passwort_ = new QLineEdit(kopie_->daciaPasswort, karte);
    passwort_->setObjectName(QStringLiteral("passwort"));
    passwort_->setMaxLength(256);
    passwort_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                   Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase);
    auge_ = new QToolButton(karte);
    auge_->setObjectName(QStringLiteral("auge"));
    auge_->setAutoRaise(true);
    auge_->setIconSize({22, 22});
    auto* passwortReihe = new QHBoxLayout;
    passwortReihe->setSpacing(4);
    passwortReihe->addWidget(passwort_, 1);
    passwortReihe->addWidget(auge_);
    felder->addRow(sp.passwort(), passwortReihe);
    connect(passwort_, &QLineEdit::textEdited, this,
            [this](const QString& t) { kopie_->daciaPasswort = t; });
    connect(auge_, &QToolButton::clicked, this, [this] {
        passwortVerborgen_ = !passwortVerborgen_;
        neuZeichnen();
    });

    vin_ = new QLineEdit(kopie_->vin, karte);
    vin_->setObjectName(QStringLiteral("vin"));
    vin_->setMaxLength(17);
    // Lets through up to 17 letters or digits, so a partly typed or empty VIN is accepted as well.
    vin_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,17}")), vin_));
    vin_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferUppercase);
    felder->addRow(QStringLiteral("VIN"), vin_);
    connect(vin_, &QLineEdit::textEdited, this, [this](const QString& t) { kopie_->vin = t; });

    land_ = new QComboBox(karte);
    land_->setObjectName(QStringLiteral("land"));
    land_->addItems(kLaender);
    // A stored country outside the list is shown as it is, not silently replaced.
    if (!kLaender.contains(kopie_->country)) {
        land_->addItem(kopie_->country);
    }
    land_->setCurrentText(kopie_->country);
    // The German text is padded with blanks; the label needs no padding.
    felder->addRow(sp.land().trimmed(), land_);
    // textActivated is sent for a choice by the user and not for setCurrentText(), so the redraw
    // started here does not lead back into this handler.
    connect(land_, &QComboBox::textActivated, this, [this](const QString& t) {
        kopie_->country = t;
        neuZeichnen();
    });

    test_ = new QPushButton(sp.testAnmeldung(), karte);
    test_->setObjectName(QStringLiteral("testAnmeldung"));
    auto* testReihe = new QHBoxLayout;
    testReihe->addWidget(test_);
    testReihe->addStretch();
    karte->inhalt()->addLayout(testReihe);
    connect(test_, &QPushButton::clicked, this, [this] { ohneWarten(testAnmeldung()); });

    server_ = knopfGruppe(karte, karte->inhalt(), QStringLiteral("Anmeldeserver"),
                          {{QStringLiteral("Auto"), 0},
                           {QStringLiteral("Server 1"), 1},
                           {QStringLiteral("Server 2"), 2}});
    // idClicked likewise needs a click; checking a button in neuZeichnen() leaves the record
    // alone.
    connect(server_, &QButtonGroup::idClicked, this,
            [this](int id) { kopie_->loginServerAuswahl = id; });
    token_ = knopfGruppe(karte, karte->inhalt(), QStringLiteral("Tokenerneuerung"),
                         {{QStringLiteral("Alle 12 Std."), 1},
                          {QStringLiteral("Nach Zyklus"), 2},
                          {QStringLiteral("Nach Aktion"), 3}});
    connect(token_, &QButtonGroup::idClicked, this,
            [this](int id) { kopie_->tokenModeAuswahl = id; });

    // Whatever changed the record is work of the run: a login set up in a
    // terminal, a cycle that read it from the server.
    connect(&Programmlauf::aktuell(), &Programmlauf::arbeitBeendet, this,
            &FormDaciaAnmeldedaten::nachladen);
    neuZeichnen();
}

FormDaciaAnmeldedaten::~FormDaciaAnmeldedaten() {
    // The field's own buffer is released here; the working copy's text is
    // overwritten where the registry does not share it.
    passwort_->clear();
    // A count above 1 means that a test login or verlassen() still holds the record and may need
    // the password, so it is left as it is.
    if (kopie_.use_count() == 1) {
        ueberschreibe(kopie_->daciaPasswort);
    }
}

// Brings the widgets in line with the members, never the other way round. Handlers change the
// state first and then call this; the three text fields are not covered and are filled by the
// constructor and nachladen().
void FormDaciaAnmeldedaten::neuZeichnen() {
    leiste_->setzeTitel(abfrageEin_ ? QStringLiteral("Abfrage ist ein")
                                    : QStringLiteral("Abfrage ist aus"));
    {
        // Without the block, setting the box would emit toggled, and abfrageUmschalten() would
        // save the setting again.
        const QSignalBlocker still(abfrage_);
        abfrage_->setChecked(abfrageEin_);
    }
    QPalette p = abfrage_->palette();
    p.setColor(QPalette::Base,
               abfrageEin_ ? QColor(0x43, 0xa0, 0x47) : palette().color(QPalette::Base));
    abfrage_->setPalette(p);

    passwort_->setEchoMode(passwortVerborgen_ ? QLineEdit::Password : QLineEdit::Normal);
    auge_->setIcon(augeSymbol(palette().color(QPalette::WindowText), !passwortVerborgen_));
    auge_->setToolTip(passwortVerborgen_ ? text(this, "Passwort zeigen", "Show password")
                                         : text(this, "Passwort verbergen", "Hide password"));
    auge_->setAccessibleName(auge_->toolTip());
    if (land_->currentText() != kopie_->country) {
        land_->setCurrentText(kopie_->country);
    }
    // button() gives null for a stored value that has no button; the selection then stays as it
    // was.
    if (QAbstractButton* k = server_->button(kopie_->loginServerAuswahl)) {
        k->setChecked(true);
    }
    if (QAbstractButton* k = token_->button(kopie_->tokenModeAuswahl)) {
        k->setChecked(true);
    }
}

// Takes over a record changed elsewhere without losing what was typed here. It runs after every
// piece of finished work, so it returns early when the record still equals the basis, and also
// once leaving has begun, when the copy is already on its way to being stored.
void FormDaciaAnmeldedaten::nachladen() {
    const std::shared_ptr<const DaciaAnmeldedaten> satz = aktuellerStand().daciaAnmeldedaten;
    // During a test login the working copy itself is the registry's record.
    if (verlaesst_ || satz.get() == kopie_.get() || *satz == basis_) {
        return;
    }
    // Starts from the registry's record and lays the changes made here over it. If a cycle brought
    // a new token while the user typed a new VIN, the result has both.
    DaciaAnmeldedaten neu = *satz;
    uebernimmAenderungen(basis_, *kopie_, neu);
    *kopie_ = neu;
    // The new record becomes the basis, so input not yet saved still differs from it and is still
    // counted as a change on leaving.
    basis_ = *satz;
    for (const auto& [feld, wert] :
         {std::pair{name_, kopie_->daciaName}, std::pair{passwort_, kopie_->daciaPasswort},
          std::pair{vin_, kopie_->vin}}) {
        // An equal text is not set again, since setText() moves the cursor to the end and would
        // disturb someone typing.
        if (feld->text() != wert) {
            feld->setText(wert);
        }
    }
    // The entry has to be there before neuZeichnen() selects it: in a list that cannot be edited,
    // setCurrentText() ignores a text it does not find.
    if (land_->findText(kopie_->country) < 0) {
        land_->addItem(kopie_->country);
    }
    neuZeichnen();
}

QCoro::Task<> FormDaciaAnmeldedaten::abfrageUmschalten(bool an) {
    QPointer<FormDaciaAnmeldedaten> selbst(this);
    // Set before the wait, so that a redraw during the save already shows the new state.
    abfrageEin_ = an;
    QCoro::Task<Befehlsausgang> gespeichert =
        Programmlauf::aktuell().aendere<Config>([an](Config& c) { c.daciaAbfrageEin = an; });
    co_await std::move(gespeichert);
    // The screen may have been destroyed during the wait; the QPointer is then null, and no member
    // may be used.
    if (selbst) {
        selbst->neuZeichnen();
    }
}

// Runs the login in the background and waits for it behind a progress notice that the user can
// cancel. The login gets the pointer to the working copy, not a duplicate, so what it writes into
// the record lands in kopie_.
QCoro::Task<> FormDaciaAnmeldedaten::testAnmeldung() {
    QPointer<FormDaciaAnmeldedaten> selbst(this);
    const auto& sp = LocalizationExtension::sp(this);
    auto laufend = imHintergrund<QString>(Programmlauf::aktuell().anmeldungTesten(kopie_));
    // Kept so that verlassen() can tell whether this login is still running and wait for its end.
    testlauf_ = laufend;
    QCoro::Task<bool> warten =
        abwartenMitAbbruch(this, sp.laeuft(sp.testAnmeldung()), laufend->ende);
    const bool beendet = co_await std::move(warten);
    if (!selbst) {
        co_return;
    }
    if (!beendet) {
        // As a login without an answer: nothing is known of it here.
        showAlertDialog(selbst, sp.anmeldeProbleme(), abgebrochenText(selbst));
        co_return;
    }
    // The result is read only after the wait has reported the end; the cancelled case has returned
    // above.
    const Erwartet<QString, QString> ergebnis = *laufend->ergebnis;
    // A failed run becomes an empty answer. anmeldemeldung() turns the answer into title and text,
    // or gives nothing, and then no dialog appears.
    const std::optional<QString> antwort = ergebnis ? std::optional(*ergebnis) : std::nullopt;
    // The contact mode let no login out: it says so in the connection log.
    if (const auto meldung = anmeldemeldung(sp, antwort)) {
        showAlertDialog(selbst, meldung->titel, meldung->text);
    }
}

void FormDaciaAnmeldedaten::zurueck() {
    ohneWarten(verlassen());
}

// Stores the changes and closes the screen, in an order that depends on a running test login.
// Without one the screen stays until the save has ended; with one it closes first and the save
// follows the login. Both ways merge against the basis, so fields changed elsewhere and untouched
// here are kept.
QCoro::Task<> FormDaciaAnmeldedaten::verlassen() {
    if (verlaesst_) {
        co_return;
    }
    // Set before the first wait: it turns away a second press of the back button and stops
    // nachladen() from changing the copy during the save.
    verlaesst_ = true;
    QPointer<FormDaciaAnmeldedaten> selbst(this);
    if (testlauf_ && !testlauf_->ende.beendet()) {
        // A test login still runs with the working copy as the registry's
        // record and puts the stored one back when it ends. The screen goes
        // now; the copy, with what that login writes into it, is stored
        // after that, so the put-back cannot undo it.
        const auto laufend = testlauf_;
        // Pointer and basis are copied into the coroutine's own frame, because closing may destroy
        // the screen. From schliessen() on, this branch uses no member.
        const auto kopie = kopie_;
        const DaciaAnmeldedaten basis = basis_;
        schliessen();
        co_await laufend->ende.abwarten();
        // The copy is read only now, after the login's end, so a session the login wrote into it
        // is included. The change holds it by value.
        QCoro::Task<Befehlsausgang> spaeter = Programmlauf::aktuell().aendere<DaciaAnmeldedaten>(
            [basis, k = *kopie](DaciaAnmeldedaten& d) { uebernimmAenderungen(basis, k, d); });
        co_await std::move(spaeter);
        co_return;
    }
    // Basis and copy are captured by value, so the change does not depend on the screen still
    // being there when it runs.
    QCoro::Task<Befehlsausgang> gespeichert = Programmlauf::aktuell().aendere<DaciaAnmeldedaten>(
        [basis = basis_, kopie = *kopie_](DaciaAnmeldedaten& d) {
            uebernimmAenderungen(basis, kopie, d);
        });
    co_await std::move(gespeichert);
    if (selbst) {
        selbst->schliessen();
    }
}
