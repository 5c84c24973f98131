/*
 * Edits the access data of a database server account and runs its commands: create, test, pair,
 * change the password, delete, and switch server use on or off. Text fields write into the working
 * copy bearbeitet_, while the switches have members of their own that speichern() merges into it.
 * Commands go through starte(), which uses laeuft_ to run one at a time; they wait under an
 * overlay, change the members and let neuZeichnen() set the widgets from them. A command can
 * outlive the screen, so members are touched after a wait only once a QPointer shows it still
 * exists. Leaving saves, then closes.
 */
#include "screens/form_proxyconfig.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "cards/befehlsanzeige.h"
#include "core/async.h"
#include "cycle/programmlauf.h"
#include "cycle/serverkonto.h"
#include "cycle/stand.h"
#include "kit/dialoge.h"
#include "kit/karte.h"
#include "kit/mitladescreen.h"
#include "kit/passwortfeld.h"
#include "kit/schiebeschalter.h"
#include "kit/titelleiste.h"
#include "l10n/localization_extension.h"

namespace {

// Bounds for typed and pasted input. A database name has at most 63
// characters; a DNS name at most 253.
constexpr int kNameLaenge = 63;
constexpr int kAdresseLaenge = 253;
// Five characters are enough for the highest port, 65535.
constexpr int kPortLaenge = 5;
constexpr int kVerbindungsStringLaenge = 4000;

// The screen's card; it draws nothing from the registry itself.
class ServerKarte : public Karte {
  public:
    explicit ServerKarte(QWidget* parent) : Karte(parent) {
        setzeUeberschrift(QStringLiteral("Server Angaben"));
    }
    void neuZeichnen() override {}
    // Hands out the card's outer layout, so that the constructor of the screen can fill the card
    // from outside.
    QVBoxLayout* inhalt() const { return aussen(); }
};

// The inner card of the account switches, drawn like a card row.
class InnereKarte : public QFrame {
  public:
    using QFrame::QFrame;

  protected:
    // Does not call the QFrame version, so no frame is drawn, only the rounded area. The colour is
    // read from the palette at each paint and thus follows a change of theme.
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Window));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// The hints ask on-screen keyboards not to complete or capitalise, which would alter names and
// addresses. A text longer than laenge is cut to it in the field.
QLineEdit* textfeld(const QString& text, int laenge, QWidget* parent) {
    auto* feld = new QLineEdit(text, parent);
    feld->setMaxLength(laenge);
    feld->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return feld;
}

// A row of the inner card: the text at the left, the switch at the right.
Schiebeschalter* schalterZeile(const QString& text, QVBoxLayout* layout, QWidget* parent) {
    auto* zeile = new QHBoxLayout;
    auto* label = new QLabel(text, parent);
    auto* schalter = new Schiebeschalter(text, parent);
    label->setBuddy(schalter);
    zeile->addWidget(label, 1);
    zeile->addWidget(schalter);
    layout->addLayout(zeile);
    return schalter;
}

// Letters a to z, A to Z and digits only: anything else typed or pasted is
// dropped, the rest stays, and the cursor keeps its place among it.
void nurBuchstabenUndZiffern(QLineEdit* feld) {
    // textEdited comes only from the user's edits, so the setText() below does not call this
    // handler again, and a name set by the program is not filtered. Example: pasting gives "ab-cd"
    // with the cursor at 3, behind the dash; the dash at index 2 lies before the cursor, so the
    // text becomes "abcd" and the cursor 2, still between b and c.
    QObject::connect(feld, &QLineEdit::textEdited, feld, [feld](const QString& text) {
        QString sauber;
        int cursor = feld->cursorPosition();
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // The ranges are spelled out because QChar::isLetterOrNumber() would also let through
            // umlauts and letters of other scripts.
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
                sauber.append(c);
            } else if (i < feld->cursorPosition()) {
                --cursor;
            }
        }
        // setText() clears the undo history and moves the cursor, so a text with nothing to drop
        // is left alone.
        if (sauber != text) {
            feld->setText(sauber);
            feld->setCursorPosition(cursor);
        }
    });
}

// The server account the program run hands the screen.
Serverkonto& konto() {
    return Programmlauf::aktuell().serverkonto();
}

}  // namespace

// The switch members are initialised from bearbeitet_, so bearbeitet_ has to be declared before
// them in the class. It is a copy: typing does not change the registry, which is written by the
// commands and on leaving.
FormServerConfig::FormServerConfig(QWidget* parent)
    : Bildschirm(parent),
      bearbeitet_(aktuellerStand().configProxyServer->copy()),
      proxyAn_(bearbeitet_.proxyBenutzen),
      userErzeugt_(bearbeitet_.userErzeugt),
      deleteServerLog_(bearbeitet_.deleteServerLog) {
    setObjectName(QStringLiteral("formServerConfig"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    titelleiste_ = new Titelleiste(QString(), true, this);
    proxy_ = new Schiebeschalter(QStringLiteral("Server benutzen"), titelleiste_);
    proxy_->setObjectName(QStringLiteral("proxySchalter"));
    titelleiste_->setzeRechts(proxy_);
    layout->addWidget(titelleiste_);
    connect(titelleiste_, &Titelleiste::zurueck, this, &FormServerConfig::zurueck);

    auto* blatt = new QScrollArea(this);
    blatt->setWidgetResizable(true);
    blatt->setFrameShape(QFrame::NoFrame);
    blatt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inhalt = new QWidget(blatt);
    auto* mitte = new QHBoxLayout(inhalt);
    mitte->setContentsMargins(10, 10, 10, 10);
    auto* karte = new ServerKarte(inhalt);
    karte->setMaximumWidth(640);
    mitte->addWidget(karte, 1, Qt::AlignTop);
    blatt->setWidget(inhalt);
    layout->addWidget(blatt, 1);
    // The signal covers the whole application, hence the test that the newly focused widget lies
    // inside this scroll area; jetzt is null when the focus leaves the program. It keeps the field
    // reached with the Tab key in view. With blatt as context the connection ends together with
    // the scroll area.
    connect(qApp, &QApplication::focusChanged, blatt, [blatt](QWidget*, QWidget* jetzt) {
        if (jetzt != nullptr && blatt->widget()->isAncestorOf(jetzt)) {
            blatt->ensureWidgetVisible(jetzt);
        }
    });

    // The inner card: the account's switches and, while there is no account
    // yet, the pairing switch and the public account.
    auto* innen = new InnereKarte(karte);
    auto* innenLayout = new QVBoxLayout(innen);
    innenLayout->setContentsMargins(12, 8, 12, 8);
    user_ = schalterZeile(QStringLiteral("Datenbank-User angelegt"), innenLayout, innen);
    log_ = schalterZeile(QStringLiteral("Server Log löschen"), innenLayout, innen);
    // One container for everything that applies only without an account, so that neuZeichnen() can
    // show or hide it in a single step.
    ohneUser_ = new QWidget(innen);
    auto* ohneUserLayout = new QVBoxLayout(ohneUser_);
    ohneUserLayout->setContentsMargins(0, 0, 0, 0);
    zweithandy_ = schalterZeile(QStringLiteral("Zweithandy hinzufügen"), ohneUserLayout, ohneUser_);
    auto* oeffentlichForm = new QFormLayout;
    oeffentlichForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // Labels sit level with their field, also beside the taller password rows.
    oeffentlichForm->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    oeffentlich_ = textfeld(bearbeitet_.userCreateUserName, kNameLaenge, ohneUser_);
    oeffentlichPw_ = new Passwortfeld(bearbeitet_.userCreateUserPasswort, ohneUser_);
    oeffentlichForm->addRow(QStringLiteral("Öffentlicher User"), oeffentlich_);
    oeffentlichForm->addRow(QStringLiteral("Passwort"), oeffentlichPw_);
    ohneUserLayout->addLayout(oeffentlichForm);
    innenLayout->addWidget(ohneUser_);
    karte->inhalt()->addWidget(innen);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setContentsMargins(0, 8, 0, 0);
    login_ = textfeld(bearbeitet_.dbUserName, kNameLaenge, karte);
    nurBuchstabenUndZiffern(login_);
    passwort_ = new Passwortfeld(bearbeitet_.dbPasswort, karte);
    adresse_ = textfeld(bearbeitet_.dbAdresse, kAdresseLaenge, karte);
    port_ = textfeld(bearbeitet_.dbPort, kPortLaenge, karte);
    form->addRow(QStringLiteral("Login Name"), login_);
    form->addRow(QStringLiteral("Passwort"), passwort_);
    form->addRow(QStringLiteral("Adress-Name"), adresse_);
    form->addRow(QStringLiteral("Port"), port_);
    // A deployment of its own (replica set, SRV, host list, CA file): hidden
    // like a password, since a pasted string may carry one.
    const AppLocalizations& sp = LocalizationExtension::sp(this);
    verbindungsString_ = new Passwortfeld(bearbeitet_.verbindungsString, karte);
    verbindungsString_->feld()->setMaxLength(kVerbindungsStringLaenge);
    verbindungsString_->feld()->setPlaceholderText(QStringLiteral("mongodb+srv://…"));
    form->addRow(sp.verbindungsString(), verbindungsString_);
    auto* hinweis = new QLabel(sp.verbindungsStringHinweis(), karte);
    hinweis->setWordWrap(true);
    form->addRow(QString(), hinweis);
    karte->inhalt()->addLayout(form);

    haupt_ = new QPushButton(karte);
    haupt_->setObjectName(QStringLiteral("hauptknopf"));
    karte->inhalt()->addSpacing(6);
    karte->inhalt()->addWidget(haupt_);
    kontoKnoepfe_ = new QWidget(karte);
    auto* knoepfe = new QHBoxLayout(kontoKnoepfe_);
    knoepfe->setContentsMargins(0, 0, 0, 0);
    pwAendern_ = new QPushButton(QStringLiteral("Passwort Ändern"), kontoKnoepfe_);
    loeschen_ = new QPushButton(QStringLiteral("User Löschen"), kontoKnoepfe_);
    knoepfe->addStretch();
    knoepfe->addWidget(pwAendern_);
    knoepfe->addWidget(loeschen_);
    knoepfe->addStretch();
    karte->inhalt()->addWidget(kontoKnoepfe_);

    // Every change goes into the working copy at once.
    connect(oeffentlich_, &QLineEdit::textChanged, this,
            [this](const QString& t) { bearbeitet_.userCreateUserName = t; });
    connect(oeffentlichPw_, &Passwortfeld::geaendert, this,
            [this](const QString& t) { bearbeitet_.userCreateUserPasswort = t; });
    connect(login_, &QLineEdit::textChanged, this,
            [this](const QString& t) { bearbeitet_.dbUserName = t; });
    connect(passwort_, &Passwortfeld::geaendert, this,
            [this](const QString& t) { bearbeitet_.dbPasswort = t; });
    connect(adresse_, &QLineEdit::textChanged, this,
            [this](const QString& t) { bearbeitet_.dbAdresse = t; });
    connect(port_, &QLineEdit::textChanged, this,
            [this](const QString& t) { bearbeitet_.dbPort = t; });
    // Only the working copy gets the trimmed and stripped string; the field goes on showing what
    // was typed, so the cursor does not jump.
    connect(verbindungsString_, &Passwortfeld::geaendert, this, [this](const QString& t) {
        // Name and password come from their own fields; a pasted pair goes.
        bearbeitet_.verbindungsString = ohneZugangsdaten(t.trimmed());
    });

    // A switch shows the screen's state, not its own: a click asks for the
    // change, and the redraw sets what the state then is.
    connect(proxy_, &Schiebeschalter::clicked, this,
            [this] { starte(&FormServerConfig::proxySchalten); });
    // The user, log and pairing switches change members only and wait for nothing, so they do not
    // go through starte(). Their clicks alone store nothing.
    connect(user_, &Schiebeschalter::clicked, this, [this] { userErzeugtSchalten(); });
    connect(log_, &Schiebeschalter::clicked, this, [this](bool an) {
        deleteServerLog_ = an;
        neuZeichnen();
    });
    connect(zweithandy_, &Schiebeschalter::clicked, this,
            [this](bool an) { zweithandySchalten(an); });
    connect(haupt_, &QPushButton::clicked, this, [this] { starte(&FormServerConfig::hauptknopf); });
    connect(pwAendern_, &QPushButton::clicked, this,
            [this] { starte(&FormServerConfig::passwortAendern); });
    connect(loeschen_, &QPushButton::clicked, this,
            [this] { starte(&FormServerConfig::userLoeschen); });

    // Needed once at the end: the main button has no label yet, and the parts for the states with
    // and without an account are both still showing.
    neuZeichnen();
}

// Sets the switches, the title and the visible parts from the members, so call it after a change
// to any of them. The handlers listen to clicked, which setChecked() does not emit on a Qt button,
// so redrawing starts no command.
void FormServerConfig::neuZeichnen() {
    titelleiste_->setzeTitel(proxyAn_ ? QStringLiteral("Proxy ist Aktiv")
                                      : QStringLiteral("Proxy ist aus"));
    proxy_->setChecked(proxyAn_);
    user_->setChecked(userErzeugt_);
    log_->setChecked(deleteServerLog_);
    zweithandy_->setChecked(zweithandyAn_);
    ohneUser_->setVisible(!userErzeugt_);
    kontoKnoepfe_->setVisible(userErzeugt_);
    // The order matches the branches of hauptknopf() and must stay so, or the label would promise
    // another action. Without an account it is "User Anlegen" even when zweithandyAn_ is set.
    if (!userErzeugt_) {
        haupt_->setText(QStringLiteral("User Anlegen"));
    } else if (zweithandyAn_) {
        haupt_->setText(QStringLiteral("Zweithandy koppeln"));
    } else {
        haupt_->setText(QStringLiteral("Test Anmeldung"));
    }
}

// Runs one command at a time. A click on a switch has already flipped it when it arrives here, so
// a refused click is redrawn to show the true state again.
void FormServerConfig::starte(QCoro::Task<> (FormServerConfig::*aktion)()) {
    if (laeuft_) {
        neuZeichnen();
        return;
    }
    laeuft_ = true;
    // The screen and the command are passed as parameters because a coroutine copies these into
    // its frame. Captures would live in the lambda object, which is gone after this statement
    // while the coroutine may still wait. After the wait the screen may have been deleted, so
    // laeuft_ is released only if it still exists.
    ohneWarten([](QPointer<FormServerConfig> selbst,
                  QCoro::Task<> (FormServerConfig::*a)()) -> QCoro::Task<> {
        co_await (selbst.data()->*a)();
        if (selbst) {
            selbst->laeuft_ = false;
        }
    }(this, aktion));
}

// Takes one of three ways: off if server use is on, on if there is an account, otherwise a
// message. The redraw at the end serves all three; after the message it puts the clicked switch
// back to off.
QCoro::Task<> FormServerConfig::proxySchalten() {
    QPointer<FormServerConfig> selbst(this);
    Programmlauf& lauf = Programmlauf::aktuell();
    const QString fehlerTitel = QStringLiteral("Proxy Fehler");
    if (proxyAn_) {
        // The registry is switched off before the server is told. This call does not store the
        // change; the call with the empty function further down does.
        lauf.aendereOhneSpeichern<ConfigProxyServer>(
            [](ConfigProxyServer& k) { k.proxyBenutzen = false; });
        // The server learns that this installation no longer uses it; a
        // failure here is in the connection log, the switch goes off all the same.
        co_await mitLadescreen<void>(this, {}, okOderText(konto().nutzungMelden()));
        if (selbst) {
            selbst->proxyAn_ = false;
        }
        // Not tied to selbst, so the change is stored even if the screen was closed during the
        // wait.
        QCoro::Task<Erledigt> gespeichert =
            alsErledigt(lauf.aendere<ConfigProxyServer>([](ConfigProxyServer&) {}));
        co_await mitLadescreen<void>(selbst.data(), fehlerTitel, std::move(gespeichert));
    } else if (userErzeugt_) {
        proxyAn_ = true;
        QCoro::Task<Erledigt> gespeichert = alsErledigt(
            lauf.aendere<ConfigProxyServer>([](ConfigProxyServer& k) { k.proxyBenutzen = true; }));
        co_await mitLadescreen<void>(this, fehlerTitel, std::move(gespeichert));
    } else {
        showAlertDialog(this, fehlerTitel, QStringLiteral("Erst User Erzeugen"));
    }
    if (selbst) {
        selbst->neuZeichnen();
    }
}

// Changes only what the screen believes about the account; nothing is created or deleted on the
// server. Server use needs an account, so taking the account away also turns it off: from on and
// on, one click leads to off and off, and the main button reads "User Anlegen".
void FormServerConfig::userErzeugtSchalten() {
    if (userErzeugt_) {
        userErzeugt_ = false;
        proxyAn_ = false;
    } else {
        userErzeugt_ = true;
    }
    neuZeichnen();
}

// Pairing uses an account that already exists, so switching it on also sets userErzeugt_. The
// redraw then hides the part that holds this very switch, and the main button becomes "Zweithandy
// koppeln". To get back, the user turns the account switch off; the pairing switch reappears,
// still on.
void FormServerConfig::zweithandySchalten(bool an) {
    zweithandyAn_ = an;
    if (an) {
        userErzeugt_ = true;
    }
    neuZeichnen();
}

// What the overlay of an account command says runs: the button's label.
// The wait for the server can be given up after a few seconds.
QString FormServerConfig::laeuftText(const char* knopf) const {
    // The labels contain umlauts, as in "Passwort Ändern", so the bytes have to be read as UTF-8.
    return LocalizationExtension::sp(this).laeuft(QString::fromUtf8(knopf));
}

// One button with three jobs, chosen by the members: create the account, test the login, or test
// it and then pair. Creating ends the command; a test needs another click.
QCoro::Task<> FormServerConfig::hauptknopf() {
    QPointer<FormServerConfig> selbst(this);
    if (!userErzeugt_) {
        // Also under the overlay: creating takes several round trips, and a
        // second click meanwhile would try to create it twice.
        const Erledigt angelegt = co_await mitLadescreen<void>(
            this, {}, okOderText(konto().anlegen(bearbeitet_)), laeuftText("User Anlegen"));
        if (!selbst) {
            co_return;
        }
        if (angelegt) {
            // Set before saving, because speichern() copies the member into the stored settings.
            // After a failure the member stays false, so the button still offers to create the
            // account.
            userErzeugt_ = true;
            co_await speichern();
            if (selbst) {
                selbst->neuZeichnen();
            }
        } else {
            QDialog* dialog = showAlertDialog(
                this, QStringLiteral("Datenbank User anlegen Fehler:"), angelegt.error());
            if (auto* knopf = dialog->findChild<QPushButton*>()) {
                knopf->setText(QStringLiteral("OK"));
            }
        }
        co_return;
    }

    // Tests the working copy, so typed data can be tried before it is saved. Pairing passes the
    // same test first and goes no further if it fails.
    const Erledigt zugangOk = co_await mitLadescreen<void>(
        this, QStringLiteral("Datenbank Problem"), leerOderText(konto().testeZugang(bearbeitet_)),
        laeuftText(zweithandyAn_ ? "Zweithandy koppeln" : "Test Anmeldung"));
    if (!selbst || !zugangOk) {
        co_return;
    }
    if (!zweithandyAn_) {
        showAlertDialog(this, QStringLiteral("Datenbank Test"), QStringLiteral("Anmeldung ok"));
        co_return;
    }

    // Pairing: the first installation's records come over from the server.
    Programmlauf& lauf = Programmlauf::aktuell();
    // paaren() takes no settings, so the typed ones are put into the registry beforehand. The
    // function holds its own copy of them and does not refer to the screen.
    lauf.aendereOhneSpeichern<ConfigProxyServer>(
        [b = bearbeitet_](ConfigProxyServer& k) { k = b; });
    const Erledigt gepaart = co_await mitLadescreen<void>(this, {}, erledigt(konto().paaren()));
    // Stands before the check of selbst, so the registry is switched on even when the screen was
    // closed during pairing.
    lauf.aendereOhneSpeichern<ConfigProxyServer>(
        [](ConfigProxyServer& k) { k.proxyBenutzen = true; });
    if (!selbst) {
        co_return;
    }
    // The members must follow the registry, since speichern() writes proxyAn_ back on leaving and
    // would otherwise switch server use off again. With zweithandyAn_ cleared the main button
    // returns to "Test Anmeldung".
    proxyAn_ = true;
    zweithandyAn_ = false;
    neuZeichnen();
    showAlertDialog(this, QStringLiteral("Zweithandy"),
                    gepaart ? QStringLiteral("Anmeldung ok") : gepaart.error());
}

QCoro::Task<> FormServerConfig::passwortAendern() {
    QPointer<FormServerConfig> selbst(this);
    // The stored password opens the account; the typed one is the new one.
    const Erledigt geaendert = co_await mitLadescreen<void>(
        this, QStringLiteral("Datenbank"),
        okOderText(konto().passwortAendern(aktuellerStand().configProxyServer->copy(),
                                           bearbeitet_.dbPasswort)),
        laeuftText("Passwort Ändern"));
    if (!selbst || !geaendert) {
        co_return;
    }
    // Saving has to wait for the server's consent: until then the registry keeps the old password,
    // which is the one that opens the account.
    co_await speichern();
    if (selbst) {
        selbst->neuZeichnen();
        showAlertDialog(selbst, QStringLiteral("Datenbank"),
                        QStringLiteral("Passwort Änderung ok."));
    }
}

// Logs in with the stored settings and not with the fields, so half-typed changes do not decide
// which account is deleted. On failure the command ends before any member changes.
QCoro::Task<> FormServerConfig::userLoeschen() {
    QPointer<FormServerConfig> selbst(this);
    const Erledigt geloescht = co_await mitLadescreen<void>(
        this, QStringLiteral("Datenbank"),
        okOderText(konto().loeschen(aktuellerStand().configProxyServer->copy())),
        laeuftText("User Löschen"));
    if (!selbst || !geloescht) {
        co_return;
    }
    // Both go off before saving, so that the stored settings no longer name an account or use the
    // server. The name and the other fields stay filled in for creating it again.
    userErzeugt_ = false;
    proxyAn_ = false;
    co_await speichern();
    if (selbst) {
        selbst->neuZeichnen();
        showAlertDialog(selbst, QStringLiteral("Datenbank"), QStringLiteral("Löschen User ok."));
    }
}

// The switch members are merged first, since bearbeitet_ still holds their values from the opening
// or the last save. The save gets its own copy, so typing during the wait does not alter it. No
// member is used after the wait, so this needs no QPointer; callers that go on afterwards do.
QCoro::Task<> FormServerConfig::speichern() {
    bearbeitet_.proxyBenutzen = proxyAn_;
    bearbeitet_.userErzeugt = userErzeugt_;
    bearbeitet_.deleteServerLog = deleteServerLog_;
    // With server use on, saving also brings the server up to date.
    QCoro::Task<Erledigt> gespeichert =
        alsErledigt(Programmlauf::aktuell().serverEinstellungenSpeichern(bearbeitet_.copy()));
    co_await mitLadescreen<void>(this, QStringLiteral("Speichern Fehler"), std::move(gespeichert));
}

// Going back is ignored while a command runs. Otherwise laeuft_ is taken here, so neither a second
// press nor a command can start during the save.
void FormServerConfig::zurueck() {
    if (laeuft_) {
        return;
    }
    laeuft_ = true;
    ohneWarten(speichernUndSchliessen());
}

// speichern() returns no result, so the screen closes after a failed save as well. laeuft_ is
// released before schliessen(), and nothing touches the screen after that call.
QCoro::Task<> FormServerConfig::speichernUndSchliessen() {
    QPointer<FormServerConfig> selbst(this);
    co_await speichern();
    if (selbst) {
        selbst->laeuft_ = false;
        selbst->schliessen();
    }
}
