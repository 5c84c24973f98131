#include "shell/myhomepage.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "cards/befehlsanzeige.h"
#include "cards/card_akkuanzeige.h"
#include "cards/card_daciaserverabfrage.h"
#include "cards/card_datenanzeige.h"
#include "cards/card_klimastarten.h"
#include "cards/card_ladenprogrammieren.h"
#include "cards/card_statistik.h"
#include "cards/empfangen.h"
#include "core/async.h"
#include "cycle/programmlauf.h"
#include "cycle/stand.h"
#include "kit/dialoge.h"
#include "kit/hinweise.h"
#include "kit/ladescreen_service.h"
#include "kit/navigator.h"
#include "kit/titelleiste.h"
#include "kit/wartanzeige.h"
#include "l10n/localization_extension.h"
#include "records/config.h"
#include "shell/ereignisverteiler.h"
#include "shell/neustart.h"
#include "shell/sichtbarkeit.h"
#include "shell/speicheranzeige.h"
#include "shell/symbole.h"
#include "state/globals.h"
#include "store/dbservice.h"

namespace {

// The menu entries: label, selection value, route, and whether the home
// screen redraws when that screen closes.
struct Eintrag {
    QString (*label)(const AppLocalizations&);
    const char* wert;
    const char* route;
    bool danachNeuZeichnen;
};

const Eintrag kEintraege[] = {
    {[](const AppLocalizations& sp) { return sp.konfiguration(); }, "Konfiguration", "/FormConfig",
     true},
    {[](const AppLocalizations& sp) { return sp.konfigurationProxyserver(); },
     "Konfiguration-Server", "/FormServerConfig", false},
    {[](const AppLocalizations& sp) { return sp.daciaAnmeldedaten(); }, "DaciaAnmeldedaten",
     "/FormDaciaAnmeldedaten", false},
    {[](const AppLocalizations& sp) { return sp.mqttTitel(); }, "MQTT", "/FormMqtt", false},
    {[](const AppLocalizations& sp) { return sp.log(); }, "Log", "/FormInfos", false},
    {[](const AppLocalizations& sp) { return sp.cappuccino(); }, "Cappuccino", "/FormPayPal",
     false},
    {[](const AppLocalizations&) { return QStringLiteral("Statistik"); }, "Statistik",
     "/FahrtTabelle", false},
    {nullptr, "language", nullptr, false},
    {[](const AppLocalizations&) { return QStringLiteral("Hilfe"); }, "Hilfe", "/FormHilfe", false},
};

struct Sprache {
    const char* label;
    const char* code;
};

const Sprache kSprachen[] = {
    {"English", "en"},  {"Deutsch", "de"}, {"Polski", "pl"},
    {"Français", "fr"}, {"Español", "es"}, {"Română", "ro"},
};

// Cards stay readable side by side with the button column on a wide window.
constexpr int kSpaltenBreite = 640;
constexpr int kZweiSpalten = 960;
constexpr int kKnopf = 56;
// Air above and below the refresh button in its strip at the column's foot.
constexpr int kKnopfLuft = 10;

// The card column with a strip at its foot that the floating refresh button
// sits in: no card scrolls under the button, and the last one ends above it.
class KartenSpalte : public QScrollArea {
  public:
    explicit KartenSpalte(QWidget* parent) : QScrollArea(parent) {
        setViewportMargins(0, 0, 0, kKnopf + 2 * kKnopfLuft);
    }
    // The button, a sibling, follows the column wherever the home screen's
    // layout puts it (a note above it may come and go).
    void setzeKnopf(QWidget* knopf) {
        knopf_ = knopf;
        legeKnopf();
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        legeKnopf();
    }
    void moveEvent(QMoveEvent* event) override {
        QScrollArea::moveEvent(event);
        legeKnopf();
    }

  private:
    void legeKnopf() {
        if (knopf_ != nullptr) {
            const QRect r = geometry();
            knopf_->move(r.right() + 1 - kKnopf - 20, r.bottom() + 1 - kKnopf - kKnopfLuft);
            knopf_->raise();
        }
    }

    QPointer<QWidget> knopf_;
};

// The busy indicator's keys of the home screen's own waits.
const QString kStart = QStringLiteral("start");
const QString kAktualisieren = QStringLiteral("aktualisieren");

// The commands whose buttons wait for the cloud, and the button's label.
struct Befehlsknopf {
    Befehl befehl;
    QString (*label)(const AppLocalizations&);
};
const Befehlsknopf kBefehlsknoepfe[] = {
    {Befehl::ladenSofort, [](const AppLocalizations& sp) { return sp.sofortLaden(); }},
    {Befehl::ladenStoppen, [](const AppLocalizations& sp) { return sp.stop(); }},
    {Befehl::klimaSofort, [](const AppLocalizations& sp) { return sp.sofortStarten(); }},
};

QString befehlsSchluessel(Befehl befehl) {
    return QStringLiteral("befehl%1").arg(int(befehl));
}

}  // namespace

MyHomePage::MyHomePage(QString title, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), neustart_(&neustart::anfordern) {
    setObjectName(QStringLiteral("home"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    titelleiste_ = new Titelleiste(title_, false, this);
    menueKnopf_ = new QToolButton(titelleiste_);
    menueKnopf_->setObjectName(QStringLiteral("menueKnopf"));
    menueKnopf_->setIcon(menuSymbol(this));
    menueKnopf_->setIconSize({24, 24});
    menueKnopf_->setAutoRaise(true);
    menueKnopf_->setToolTip(hinweis(this, Hinweis::Menue));
    menueKnopf_->setAccessibleName(menueKnopf_->toolTip());
    const QString menueStil = QStringLiteral(
        "QMenu::item { min-height: 36px; padding: 6px 28px 6px 20px; }"
        " QMenu::item:selected { background: palette(highlight);"
        " color: palette(highlighted-text); }"
        " QMenu::item:disabled { color: palette(mid); }");
    menue_ = new QMenu(menueKnopf_);
    menue_->setStyleSheet(menueStil);
    knopfMenue_ = new QMenu(menueKnopf_);
    knopfMenue_->setObjectName(QStringLiteral("knopfMenue"));
    knopfMenue_->setStyleSheet(menueStil);
    knopfMenue_->installEventFilter(this);
    // Not the button's own popup: Qt drops that below the button's left edge,
    // which at the top right of a narrow window hangs out of it.
    connect(menueKnopf_, &QToolButton::clicked, this, &MyHomePage::zeigeMenue);

    const AppLocalizations& sp = LocalizationExtension::sp(this);
    ueberAktion_ = new QAction(sp.ueberKelvaro(), this);
    ueberAktion_->setData(QStringLiteral("Ueber"));
    connect(ueberAktion_, &QAction::triggered, this, [this] { zeigeUeber(); });
    beendenAktion_ = new QAction(sp.beenden(), this);
    beendenAktion_->setData(QStringLiteral("Beenden"));
    beendenAktion_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(beendenAktion_, &QAction::triggered, this, [this] {
        if (beenden_) {
            beenden_();
        }
    });
    aktualisierenAktion_ = new QAction(this);
    aktualisierenAktion_->setShortcut(QKeySequence(Qt::Key_F5));
    connect(aktualisierenAktion_, &QAction::triggered, this, [this] {
        // As a click would: not while the button is off or a run is under way.
        if (aktualisieren_->isEnabled() && LadescreenService::anzahl(this) == 0) {
            ohneWarten(aktualisieren());
        }
    });
    einstellungenAktion_ = new QAction(this);
    einstellungenAktion_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(einstellungenAktion_, &QAction::triggered, this, [this] {
        if (LadescreenService::anzahl(this) == 0) {
            menueGewaehlt(QStringLiteral("Konfiguration"));
        }
    });
    addActions({aktualisierenAktion_, einstellungenAktion_});
    titelleiste_->setzeRechts(menueKnopf_);
    layout->addWidget(titelleiste_);
    layout->addWidget(new Speicheranzeige(this));

    anmeldeHinweis_ = new QFrame(this);
    anmeldeHinweis_->setObjectName(QStringLiteral("anmeldeHinweis"));
    anmeldeHinweis_->setFrameShape(QFrame::StyledPanel);
    anmeldeHinweis_->setAutoFillBackground(true);
    anmeldeHinweis_->setBackgroundRole(QPalette::AlternateBase);
    auto* hinweisZeile = new QHBoxLayout(anmeldeHinweis_);
    hinweisZeile->setContentsMargins(12, 8, 12, 8);
    hinweisZeile->setSpacing(10);
    anmeldeText_ = new QLabel(sp.keineAnmeldungHinweis(), anmeldeHinweis_);
    anmeldeText_->setObjectName(QStringLiteral("anmeldeText"));
    anmeldeText_->setWordWrap(true);
    anmeldeText_->setTextFormat(Qt::PlainText);
    anmeldeText_->setForegroundRole(QPalette::Text);
    anmeldeKnopf_ = new QPushButton(sp.daciaAnmeldedaten(), anmeldeHinweis_);
    anmeldeKnopf_->setObjectName(QStringLiteral("anmeldeKnopf"));
    hinweisZeile->addWidget(anmeldeText_, 1);
    hinweisZeile->addWidget(anmeldeKnopf_, 0, Qt::AlignVCenter);
    // With cloud contact off no login goes out, whatever the login data: the
    // way leads to the contact switch, not to the credentials screen.
    connect(anmeldeKnopf_, &QPushButton::clicked, this, [this] {
        if (aktuellerStand().config->daciaKontaktMode != DaciaKontaktMode::An) {
            zeigeKontaktschalter();
        } else {
            menueGewaehlt(QStringLiteral("DaciaAnmeldedaten"));
        }
    });
    anmeldeHinweis_->hide();
    layout->addWidget(anmeldeHinweis_);

    auto* blatt = new KartenSpalte(this);
    kartenSpalte_ = blatt;
    blatt->setObjectName(QStringLiteral("kartenSpalte"));
    blatt->setWidgetResizable(true);
    blatt->setFrameShape(QFrame::NoFrame);
    blatt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its viewport covers it all: a Tab stop on the area itself would show
    // nothing. The controls in it take the focus, and the column follows them.
    blatt->setFocusPolicy(Qt::NoFocus);
    auto* inhalt = new QWidget(blatt);
    auto* zeile = new QHBoxLayout(inhalt);
    zeile->setContentsMargins(10, 10, 10, 10);
    spaltenHalter_ = new QWidget(inhalt);
    spalten_ = new QHBoxLayout(spaltenHalter_);
    spalten_->setContentsMargins(0, 0, 0, 0);
    spalten_->setSpacing(10);
    links_ = new QVBoxLayout;
    rechts_ = new QVBoxLayout;
    for (QVBoxLayout* s : {links_, rechts_}) {
        s->setSpacing(10);
        spalten_->addLayout(s, 1);
    }
    zeile->addStretch(0);
    zeile->addWidget(spaltenHalter_, 1);
    zeile->addStretch(0);

    karten_ = {new CardDatenanzeige(spaltenHalter_),
               new CardAkkuanzeige(spaltenHalter_),
               new CardLadenProgrammieren([this] { refreshHome(); }, spaltenHalter_),
               new KlimaStarten(spaltenHalter_),
               new CardStatistik(spaltenHalter_),
               new CardDaciaServerAbfrage(spaltenHalter_)};
    ordneKarten(1);
    blatt->setWidget(inhalt);
    layout->addWidget(blatt, 1);
    // At the home screen's foot until the application object moves it to
    // the window's, below every screen.
    wartanzeige_ = new Wartanzeige(this);
    layout->addWidget(wartanzeige_);
    // Whatever way the focus comes into the column (Tab from the title bar,
    // Shift+Tab from the refresh button), the focused control scrolls into view.
    connect(qApp, &QApplication::focusChanged, blatt, [blatt](QWidget*, QWidget* jetzt) {
        if (jetzt != nullptr && blatt->widget()->isAncestorOf(jetzt)) {
            blatt->ensureWidgetVisible(jetzt);
        }
    });

    aktualisieren_ = new QToolButton(this);
    aktualisieren_->setObjectName(QStringLiteral("aktualisieren"));
    aktualisieren_->setIcon(aktualisierenSymbol(palette().color(QPalette::HighlightedText)));
    aktualisieren_->setIconSize({30, 30});
    aktualisieren_->setFixedSize(kKnopf, kKnopf);
    aktualisieren_->setToolTip(hinweis(this, Hinweis::Aktualisieren));
    aktualisieren_->setAccessibleName(aktualisieren_->toolTip());
    aktualisieren_->setFocusPolicy(Qt::StrongFocus);
    aktualisieren_->setStyleSheet(
        QStringLiteral("QToolButton { background: palette(highlight); border: none;"
                       " border-radius: %1px; }"
                       " QToolButton:hover { background: #1565c0; }"
                       " QToolButton:disabled { background: palette(mid); }"
                       " QToolButton:focus { border: 3px solid palette(highlighted-text); }")
            .arg(kKnopf / 2));
    blatt->setzeKnopf(aktualisieren_);
    connect(aktualisieren_, &QToolButton::clicked, this, [this] { ohneWarten(aktualisieren()); });

    baueMenue();

    // A window left open shows the car as the last query found it. One query
    // reports once, but a cycle and the refresh button may both report in the
    // same turn, so the redraw is coalesced.
    connect(&Ereignisverteiler::instanz(), &Ereignisverteiler::gemeldet, this,
            [this](Ereignis ereignis, const QString&) {
                if (ereignis == Ereignis::neueFahrzeugdaten ||
                    ereignis == Ereignis::ladezustandBewertet) {
                    neuZeichnenBald();
                }
            });
    // The note follows the contact mode, whoever switches it.
    aktivWennFrei(this, Befehl::kontakt, [this](bool) { zeigeAnmeldeHinweis(); });
    // The refresh rests while one runs, whoever started it, and while the
    // start-up's first evaluation runs, which is one too.
    aktivWennFrei(this, Befehl::aktualisieren, [this](bool) { aktualisierenFreigeben(); });
    // A command's button rests at once; what it waits for shows below.
    for (const Befehlsknopf& k : kBefehlsknoepfe) {
        aktivWennFrei(this, k.befehl, [this, k](bool frei) {
            const QString schluessel = befehlsSchluessel(k.befehl);
            if (frei) {
                wartanzeige_->ende(schluessel);
            } else {
                wartanzeige_->beginne(schluessel, [this, k] {
                    const AppLocalizations& sp = LocalizationExtension::sp(this);
                    return sp.wartetAufBefehl(k.label(sp));
                });
            }
        });
    }
    zeigeAnmeldeHinweis();
}

void MyHomePage::aktualisierenFreigeben() {
    const bool frei = !Programmlauf::aktuell().laeuft(Befehl::aktualisieren) && !startLaeuft_;
    aktualisieren_->setEnabled(frei);
    aktualisierenAktion_->setEnabled(frei);
}

void MyHomePage::zeigeAnmeldeHinweis() {
    const AppLocalizations& sp = LocalizationExtension::sp(this);
    const Stand stand = aktuellerStand();
    const bool kontaktAus = stand.config->daciaKontaktMode != DaciaKontaktMode::An;
    anmeldeText_->setText(kontaktAus ? sp.kontaktAusHinweis() : sp.keineAnmeldungHinweis());
    anmeldeKnopf_->setText(kontaktAus ? sp.zumKontaktschalter() : sp.daciaAnmeldedaten());
    // With server use the car's data come from the server, not by a login of
    // this installation. While the start-up still tries, the indicator says so.
    anmeldeHinweis_->setVisible(!empfangen::anmeldung(stand) &&
                                !stand.configProxyServer->proxyBenutzen && !startLaeuft_);
}

void MyHomePage::zeigeKontaktschalter() {
    for (Karte* karte : karten_) {
        if (auto* kontakt = qobject_cast<CardDaciaServerAbfrage*>(karte)) {
            kartenSpalte_->ensureWidgetVisible(kontakt);
            kontakt->anKnopf()->setFocus(Qt::OtherFocusReason);
        }
    }
}

QString MyHomePage::wartegrund() const {
    const AppLocalizations& sp = LocalizationExtension::sp(this);
    const Stand stand = aktuellerStand();
    // With server use the data come from the server, without a login here.
    const bool anmeldung = !empfangen::anmeldung(stand) && !stand.configProxyServer->proxyBenutzen;
    return anmeldung ? sp.wartetAufAnmeldung() : sp.wartetAufFahrzeugdaten();
}

void MyHomePage::warteBeginnt(const QString& schluessel) {
    wartanzeige_->beginne(schluessel, [this] { return wartegrund(); });
    if (!schonfrist_) {
        schonfrist_ = std::make_unique<Ladescreen>(this);
        QTimer::singleShot(Wartanzeige::kSchonfristMs, this, [this] { schonfrist_.reset(); });
    }
}

void MyHomePage::warteEndet(const QString& schluessel) {
    wartanzeige_->ende(schluessel);
    if (!wartanzeige_->wartet(kStart) && !wartanzeige_->wartet(kAktualisieren)) {
        schonfrist_.reset();
    }
}

MyHomePage::~MyHomePage() = default;

// One column on a narrow window; two side by side where they fit, so that a
// large screen shows all six cards at once. The order stays the reading order.
void MyHomePage::ordneKarten(int spalten) {
    if (spalten == spaltenZahl_) {
        return;
    }
    spaltenZahl_ = spalten;
    for (QVBoxLayout* s : {links_, rechts_}) {
        while (QLayoutItem* item = s->takeAt(0)) {
            delete item;
        }
    }
    for (int i = 0; i < karten_.size(); ++i) {
        (spalten == 2 && i % 2 == 1 ? rechts_ : links_)->addWidget(karten_[i]);
    }
    links_->addStretch(1);
    rechts_->addStretch(1);
    // An empty right column takes no width.
    spalten_->setStretchFactor(rechts_, spalten == 2 ? 1 : 0);
    spaltenHalter_->setMaximumWidth(spalten * kSpaltenBreite + (spalten - 1) * 10);
}

void MyHomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ordneKarten(width() >= kZweiSpalten ? 2 : 1);
    aktualisieren_->raise();
}

void MyHomePage::refreshHome() {
    for (Karte* karte : karten_) {
        karte->neuZeichnen();
    }
    zeigeAnmeldeHinweis();
}

void MyHomePage::neuZeichnenBald() {
    if (neuZeichnenAngefragt_) {
        return;
    }
    neuZeichnenAngefragt_ = true;
    QTimer::singleShot(0, this, [this] {
        neuZeichnenAngefragt_ = false;
        refreshHome();
    });
}

void MyHomePage::baueMenue() {
    const auto& sp = LocalizationExtension::sp(this);
    // The button's menu first: an action still shown there would outlive
    // the clearing of the screens' menu.
    knopfMenue_->clear();
    menue_->clear();
    const Navigator* navigator = Navigator::von(this);
    for (const Eintrag& e : kEintraege) {
        if (e.route == nullptr) {
            QMenu* sprachen = menue_->addMenu(sp.sprache());
            sprachen->menuAction()->setData(QString::fromLatin1(e.wert));
            sprachen->setStyleSheet(menue_->styleSheet());
            sprachen->installEventFilter(this);
            auto* gruppe = new QActionGroup(sprachen);
            gruppe->setExclusive(true);
            for (const Sprache& s : kSprachen) {
                QAction* a = sprachen->addAction(QString::fromUtf8(s.label));
                a->setData(QString::fromLatin1(s.code));
                const QString code = QString::fromLatin1(s.code);
                a->setCheckable(true);
                a->setChecked(code == sp.localeName());
                gruppe->addAction(a);
                // The marked language again is no reason for a restart.
                connect(a, &QAction::triggered, this, [this, code] {
                    if (code != LocalizationExtension::sp(this).localeName()) {
                        ohneWarten(spracheWaehlen(code));
                    }
                });
            }
            continue;
        }
        // Entries whose screens are not part of this build are left out.
        if (navigator == nullptr || !navigator->hatRoute(QString::fromLatin1(e.route))) {
            continue;
        }
        QAction* a = menue_->addAction(e.label(sp));
        const QString wert = QString::fromLatin1(e.wert);
        a->setData(wert);
        connect(a, &QAction::triggered, this, [this, wert] { menueGewaehlt(wert); });
    }
    knopfMenue_->addActions(menue_->actions());
    knopfMenue_->addSeparator();
    knopfMenue_->addAction(ueberAktion_);
    knopfMenue_->addAction(beendenAktion_);
}

namespace {

// The rectangle of the window's inside, in screen coordinates.
QRect fensterflaeche(const QWidget* w) {
    const QWidget* fenster = w->window();
    return QRect(fenster->mapToGlobal(QPoint(0, 0)), fenster->size());
}

// The place nearest to `ort` at which a popup of `groesse` lies inside
// `flaeche`; a popup larger than the window keeps to its top left corner.
QPoint innerhalb(QPoint ort, QSize groesse, const QRect& flaeche) {
    ort.setX(std::max(flaeche.left(), std::min(ort.x(), flaeche.right() + 1 - groesse.width())));
    ort.setY(std::max(flaeche.top(), std::min(ort.y(), flaeche.bottom() + 1 - groesse.height())));
    return ort;
}

}  // namespace

void MyHomePage::zeigeMenue() {
    knopfMenue_->ensurePolished();
    const QSize groesse = knopfMenue_->sizeHint();
    // Right edge under the button's right edge: the button sits at the top right.
    const QPoint ort = menueKnopf_->mapToGlobal(
        QPoint(menueKnopf_->width() - groesse.width(), menueKnopf_->height()));
    knopfMenue_->popup(innerhalb(ort, groesse, fensterflaeche(this)));
}

bool MyHomePage::eventFilter(QObject* objekt, QEvent* event) {
    // The language submenu is placed by Qt beside its entry, where the screen
    // has room, not the window; before it appears it is moved inside.
    if (event->type() == QEvent::Show) {
        if (auto* menue = qobject_cast<QMenu*>(objekt)) {
            menue->move(innerhalb(menue->pos(), menue->size(), fensterflaeche(this)));
        }
    }
    return QWidget::eventFilter(objekt, event);
}

void MyHomePage::menueGewaehlt(const QString& wert) {
    for (const Eintrag& e : kEintraege) {
        if (wert == QLatin1String(e.wert) && e.route != nullptr) {
            ohneWartenAufNutzer(oeffne(QString::fromLatin1(e.route), e.danachNeuZeichnen));
            return;
        }
    }
}

QCoro::Task<> MyHomePage::oeffne(QString route, bool danachNeuZeichnen) {
    QPointer<MyHomePage> selbst(this);
    Navigator* navigator = Navigator::von(this);
    if (navigator == nullptr) {
        co_return;
    }
    co_await navigator->push(route);
    if (selbst && danachNeuZeichnen) {
        selbst->refreshHome();
    }
}

QCoro::Task<> MyHomePage::spracheWaehlen(QString code) {
    QPointer<MyHomePage> selbst(this);
    // Waited for, since the restart ends this process right after.
    QCoro::Task<Befehlsausgang> gespeichert =
        Programmlauf::aktuell().aendere<Config>([code](Config& c) { c.sprache = code; });
    co_await std::move(gespeichert);
    if (selbst && selbst->neustart_) {
        selbst->neustart_();
    }
}

QCoro::Task<> MyHomePage::aktualisieren() {
    // The start-up's first evaluation is a refresh under way (the tray's
    // entry comes here too): its data will redraw the home screen.
    if (startLaeuft_) {
        co_return;
    }
    QPointer<MyHomePage> selbst(this);
    // Ends the wait however the run ends, an escaping error included.
    struct Warten {
        QPointer<MyHomePage> home;
        explicit Warten(MyHomePage* h) : home(h) { h->warteBeginnt(kAktualisieren); }
        ~Warten() {
            if (home) {
                home->warteEndet(kAktualisieren);
            }
        }
    };
    Befehlsausgang ausgang;
    {
        Warten warten(this);
        QCoro::Task<Befehlsausgang> befehl = gibBefehl(this, Befehl::aktualisieren);
        ausgang = co_await std::move(befehl);
    }
    if (selbst) {
        selbst->refreshHome();
    }
    zeigeBefehlsausgang(selbst, Befehl::aktualisieren, ausgang);
}

QCoro::Task<> MyHomePage::startAbwarten(Programmlauf& lauf) {
    startLaeuft_ = true;
    aktualisierenFreigeben();
    zeigeAnmeldeHinweis();
    warteBeginnt(kStart);
    connect(
        &lauf, &Programmlauf::gestartet, this,
        [this] {
            startLaeuft_ = false;
            warteEndet(kStart);
            aktualisierenFreigeben();
            refreshHome();
        },
        Qt::SingleShotConnection);
    // The evaluation's store reads and first request run on this thread;
    // they wait until the window is on screen.
    co_await bisSichtbar(this);
}

QDialog* MyHomePage::zeigeUeber() {
    const AppLocalizations& sp = LocalizationExtension::sp(this);
    QDialog* dialog = rahmenDialog(this, sp.ueberKelvaro(), 300, 10);
    dialog->setObjectName(QStringLiteral("ueberDialog"));
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());

    auto zeile = [dialog, layout](const QString& name, const QString& text) {
        auto* l = new QLabel(text, dialog);
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        layout->addWidget(l);
        return l;
    };
    QLabel* kopf = zeile(QStringLiteral("titel"), QStringLiteral("Kelvaro ") + globals::appVersion);
    QFont f = kopf->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    kopf->setFont(f);
    zeile(QStringLiteral("qt"), QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    zeile(QStringLiteral("speicherortTitel"), sp.speicherort() + QLatin1Char(':'));
    // The path is for copying into a file manager or a bug report.
    QLabel* pfad = zeile(QStringLiteral("speicherort"), DBservice::dateiPfad());
    pfad->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* knoepfe = new QDialogButtonBox(dialog);
    QPushButton* ok = knoepfe->addButton(sp.ok(), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(knoepfe, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(knoepfe);
    dialog->open();
    ok->setFocus();
    return dialog;
}
