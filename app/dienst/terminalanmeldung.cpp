#include "dienst/terminalanmeldung.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async.h"
#include "core/ausgabe.h"
#include "cycle/programmlauf.h"
#include "dienst/anmeldung.h"
#include "dienst/lesezugang.h"
#include "dienst/uebergabe.h"
#include "l10n/anmeldemeldung.h"
#include "l10n/app_localizations.h"
#include "server/mongodb.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/instanzsperre.h"
#include "store/ladedaten.h"

namespace {

using namespace std::chrono_literals;

// A line longer than this is no entry of the screen's either.
constexpr size_t maxZeilenBytes = 4096;

// How long the running program may take for the test login: three requests
// against a slow cloud, each with its own deadline.
constexpr auto anmeldeFrist = 5min;

// ---- The terminal's echo, off while the password is typed -----------------

termios gemerkterZustand{};
volatile sig_atomic_t echoAus = 0;
int echoFd = -1;

// A signal while the echo is off: the terminal gets it back, then the signal
// does what it would have done.
extern "C" void echoZurueck(int nummer) {
    if (echoAus) {
        ::tcsetattr(echoFd, TCSANOW, &gemerkterZustand);
    }
    ::signal(nummer, SIG_DFL);
    ::raise(nummer);
}

class OhneEcho {
  public:
    explicit OhneEcho(int fd) {
        if (::tcgetattr(fd, &gemerkterZustand) != 0) {
            return;
        }
        echoFd = fd;
        struct sigaction a {};
        a.sa_handler = echoZurueck;
        ::sigemptyset(&a.sa_mask);
        for (size_t i = 0; i < std::size(signale_); ++i) {
            ::sigaction(signale_[i], &a, &vorher_[i]);
        }
        // Stopped with the echo off, the shell would go on without it.
        struct sigaction ignorieren {};
        ignorieren.sa_handler = SIG_IGN;
        ::sigaction(SIGTSTP, &ignorieren, &vorherTstp_);
        termios ohne = gemerkterZustand;
        ohne.c_lflag &= tcflag_t(~(ECHO | ECHOE | ECHOK | ECHONL));
        echoAus = ::tcsetattr(fd, TCSAFLUSH, &ohne) == 0;
        aktiv_ = true;
    }
    ~OhneEcho() {
        if (!aktiv_) {
            return;
        }
        if (echoAus) {
            ::tcsetattr(echoFd, TCSAFLUSH, &gemerkterZustand);
            echoAus = 0;
        }
        for (size_t i = 0; i < std::size(signale_); ++i) {
            ::sigaction(signale_[i], &vorher_[i], nullptr);
        }
        ::sigaction(SIGTSTP, &vorherTstp_, nullptr);
    }
    OhneEcho(const OhneEcho&) = delete;
    OhneEcho& operator=(const OhneEcho&) = delete;

  private:
    static constexpr int signale_[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction vorher_[std::size(signale_)]{};
    struct sigaction vorherTstp_ {};
    bool aktiv_ = false;
};

// ---- Reading the entries ----------------------------------------------------

// One line without its end, or none at the end of the input; a line that
// ends the input without a newline counts. What lies beyond the cap is read
// away: so long an entry passes none of the checks anyway.
bool liesZeile(std::FILE* ein, std::string& zeile) {
    zeile.clear();
    int c = 0;
    bool gelesen = false;
    while ((c = std::getc(ein)) != EOF && c != '\n') {
        gelesen = true;
        if (zeile.size() < maxZeilenBytes) {
            zeile.push_back(char(c));
        }
    }
    if (c == EOF && !gelesen) {
        return false;
    }
    if (!zeile.empty() && zeile.back() == '\r') {
        zeile.pop_back();
    }
    return true;
}

void vergiss(std::string& geheim) {
    std::fill(geheim.begin(), geheim.end(), '\0');
    geheim.clear();
}

void schreibe(std::FILE* ziel, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), ziel);
    std::fflush(ziel);
}

struct Frage {
    QString etikett;
    QString bisher;  // what Enter keeps; empty: an entry is needed
    bool verdeckt = false;
    // The entry as it is kept, or none with the text that says why not.
    std::function<std::optional<QString>(QString&, QString& warum)> pruefen;
};

// Asks on the terminal until an entry passes; from a pipe, one line that
// must pass. None when the input ends (`ende`) or a piped line does not pass
// (it says why).
std::optional<QString> frage(std::FILE* ein, bool terminal, const Frage& f, bool& ende) {
    std::string zeile;
    for (;;) {
        bool gelesen = false;
        if (terminal) {
            const QString vorgabe =
                f.bisher.isEmpty() ? QString() : QStringLiteral(" [") + f.bisher + QLatin1Char(']');
            // The echo goes off before the question shows: nothing typed
            // after it is ever shown.
            std::optional<OhneEcho> ohneEcho;
            if (f.verdeckt) {
                ohneEcho.emplace(::fileno(ein));
            }
            schreibe(stderr, f.etikett + vorgabe + QStringLiteral(": "));
            gelesen = liesZeile(ein, zeile);
            if (f.verdeckt) {
                ohneEcho.reset();
                // The Enter the terminal did not show.
                schreibe(stderr, QStringLiteral("\n"));
            }
        } else {
            gelesen = liesZeile(ein, zeile);
        }
        if (!gelesen) {
            ende = true;
            return std::nullopt;
        }
        QString eintrag = QString::fromUtf8(zeile.data(), qsizetype(zeile.size()));
        vergiss(zeile);
        if (!f.verdeckt) {
            eintrag = eintrag.trimmed();
        }
        if (eintrag.isEmpty()) {
            eintrag = f.bisher;
        }
        QString warum;
        if (std::optional<QString> ergebnis = f.pruefen(eintrag, warum)) {
            return ergebnis;
        }
        schreibe(stderr, warum + QLatin1Char('\n'));
        if (!terminal) {
            return std::nullopt;
        }
    }
}

// The four entries; none when the input ended first (`ende`) or a piped
// entry did not pass.
std::optional<Zugangsdaten> frageZugangsdaten(const AppLocalizations& sp,
                                              const std::optional<DaciaAnmeldedaten>& bisher,
                                              bool& ende) {
    std::FILE* ein = stdin;
    const bool terminal = ::isatty(::fileno(ein)) == 1;
    // A record still on the placeholder offers nothing to keep.
    const bool eingerichtet = bisher && bisher->daciaName != DaciaAnmeldedaten::create().daciaName;
    const QString laender = anmeldeLaender().join(QStringLiteral(", "));

    Zugangsdaten z;
    const Frage fragen[] = {
        {sp.loginName(), eingerichtet ? bisher->daciaName : QString(), false,
         [&sp](QString& e, QString& warum) -> std::optional<QString> {
             if (e.isEmpty() || e.size() > maxLoginName) {
                 warum = sp.bitteEinenBenutzernamenEingeben();
                 return std::nullopt;
             }
             return e;
         }},
        {sp.passwort(), QString(), true,
         [&sp](QString& e, QString& warum) -> std::optional<QString> {
             if (e.isEmpty() || e.size() > maxPasswort) {
                 warum = sp.bitteEinPasswortEingeben();
                 return std::nullopt;
             }
             return e;
         }},
        {QStringLiteral("VIN"), eingerichtet ? bisher->vin : QString(), false,
         [&sp](QString& e, QString& warum) -> std::optional<QString> {
             if (e.isEmpty()) {
                 warum = sp.bitteVINEingeben();
                 return std::nullopt;
             }
             if (!vinGueltig(e)) {
                 warum = sp.vinUngueltig();
                 return std::nullopt;
             }
             return e.toUpper();
         }},
        {sp.land().trimmed() + QStringLiteral(" (") + laender + QLatin1Char(')'),
         eingerichtet && anmeldeLaender().contains(bisher->country) ? bisher->country : QString(),
         false,
         [&sp, &laender](QString& e, QString& warum) -> std::optional<QString> {
             if (!anmeldeLaender().contains(e.toUpper())) {
                 warum = sp.landUngueltig(laender);
                 return std::nullopt;
             }
             return e.toUpper();
         }},
    };
    QString* felder[] = {&z.daciaName, &z.daciaPasswort, &z.vin, &z.country};
    for (size_t i = 0; i < std::size(fragen); ++i) {
        std::optional<QString> eintrag = frage(ein, terminal, fragen[i], ende);
        if (!eintrag) {
            return std::nullopt;
        }
        *felder[i] = std::move(*eintrag);
    }
    return z;
}

// ---- The login ----------------------------------------------------------------

// This process holds the lock: the test login and the save here, on the
// records as the store holds them. None when they cannot be read.
QCoro::Task<std::optional<Anmeldeausgang>> anmeldenUndAbwarten(Programmlauf& lauf, Zugangsdaten z) {
    try {
        // The server settings first: with server use on, the others come from there.
        for (const Schluessel key : {Schluessel::proxydaten, Schluessel::config,
                                     Schluessel::logging, Schluessel::daciaAnmeldedaten}) {
            co_await ladeDaten(key);
        }
    } catch (const std::exception& e) {
        diagnose(QStringLiteral("kelvaro: the records cannot be read: ") +
                 QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    QCoro::Task<Anmeldeausgang> anmeldung = anmeldenUndSpeichern(lauf, std::move(z));
    const Anmeldeausgang ausgang = co_await std::move(anmeldung);
    // The login saves some of its steps without waiting: all of them go to
    // the store before it closes.
    while (!lauf.ruht() || laufendeAufgabenVorDemEnde() > 0) {
        co_await QCoro::sleepFor(10ms);
    }
    co_return ausgang;
}

std::optional<Anmeldeausgang> hierAnmelden(const QString& dokumente, const QString& version,
                                           Zugangsdaten z) {
    // The connection-log lines of the login stay in the log; the terminal
    // shows the result alone.
    richteDienstausgabeEin();
    installiereMongoZugang();
    Programmlauf lauf(version, dokumente);
    globals::appVersion = version;
    globals::appDocumentsPath = dokumente;
    QCoro::Task<std::optional<Anmeldeausgang>> anmeldung = anmeldenUndAbwarten(lauf, std::move(z));
    std::optional<Anmeldeausgang> ausgang = QCoro::waitFor(std::move(anmeldung));
    const bool geschrieben = DBservice::schliessen() == Schlussstand::gespeichert;
    if (ausgang) {
        ausgang->gespeichert = ausgang->gespeichert && geschrieben;
    }
    return ausgang;
}

// The login for the running program.
Json anfrage(const Zugangsdaten& z) {
    Json j{{"anfrage", "anmeldung"}};
    j.update(z.alsJson());
    return j;
}

// The running program's answer to the hand-over.
std::optional<Anmeldeausgang> ausAntwort(const Json& a) {
    const auto ergebnis = a.find("ergebnis");
    const auto gespeichert = a.find("gespeichert");
    if (ergebnis == a.end() || gespeichert == a.end() || !gespeichert->is_boolean() ||
        !(ergebnis->is_string() || ergebnis->is_null())) {
        return std::nullopt;
    }
    Anmeldeausgang ausgang;
    if (ergebnis->is_string()) {
        ausgang.ergebnis = QString::fromStdString(ergebnis->get<std::string>());
    }
    ausgang.gespeichert = gespeichert->get<bool>();
    return ausgang;
}

}  // namespace

std::optional<QString> geheimeZeile(const QString& etikett) {
    std::FILE* ein = stdin;
    std::string zeile;
    bool gelesen = false;
    if (::isatty(::fileno(ein)) == 1) {
        OhneEcho ohneEcho(::fileno(ein));
        schreibe(stderr, etikett + QStringLiteral(": "));
        gelesen = liesZeile(ein, zeile);
        schreibe(stderr, QStringLiteral("\n"));
    } else {
        gelesen = liesZeile(ein, zeile);
    }
    if (!gelesen) {
        return std::nullopt;
    }
    QString eintrag = QString::fromUtf8(zeile.data(), qsizetype(zeile.size()));
    vergiss(zeile);
    return eintrag;
}

int anmeldungEinrichten(const QString& dokumente, const QString& version) {
    // The language and the entries so far, read beside whatever runs.
    const Config einstellungen = gespeicherteEinstellungen(dokumente).value_or(Config::create());
    const std::unique_ptr<AppLocalizations> sp =
        lookupAppLocalizations(kelvaro::l10n::spracheAufloesen(einstellungen.sprache));
    bool ende = false;
    std::optional<Zugangsdaten> z =
        frageZugangsdaten(*sp, gespeicherteAnmeldedaten(dokumente), ende);
    if (!z) {
        if (ende) {
            std::fputs("kelvaro: --login: the input ended before all four entries\n", stderr);
        }
        return 2;
    }

    // Only now the lock: while the user types, a window or the service may start.
    std::optional<Anmeldeausgang> ausgang;
    bool beantwortet = true;
    if (sperreInstanz(dokumente)) {
        ausgang = hierAnmelden(dokumente, version, std::move(*z));
    } else if (const auto a = frageLaufendes(dokumente, anfrage(*z), 5s, anmeldeFrist,
                                             [&dokumente] { return sperreInstanz(dokumente); })) {
        ausgang = ausAntwort(*a);
        beantwortet = ausgang.has_value();
    } else if (sperreAbwarten(dokumente, 5s)) {
        // It was ending.
        ausgang = hierAnmelden(dokumente, version, std::move(*z));
    } else {
        beantwortet = false;
    }
    if (!beantwortet) {
        schreibe(stderr, sp->laeuftOhneAntwort() + QLatin1Char('\n'));
        return 1;
    }
    if (!ausgang) {
        schreibe(stderr, sp->anmeldedatenNichtGespeichert() + QLatin1Char('\n'));
        return 1;
    }
    const std::optional<Anmeldemeldung> meldung = anmeldemeldung(*sp, ausgang->ergebnis);
    const bool ok = meldung && meldung->ok;
    // A login the contact mode did not let out: the screen shows no dialog,
    // but here nothing would say why nothing happened.
    const QString zeile = meldung
                              ? meldung->titel + QStringLiteral(": ") + meldung->text
                              : sp->anmeldeProbleme() + QStringLiteral(": ") + sp->kontaktIstAus();
    schreibe(ok ? stdout : stderr, zeile + QLatin1Char('\n'));
    const bool gespeichert = ok && ausgang->gespeichert;
    schreibe(gespeichert ? stdout : stderr,
             (gespeichert ? sp->anmeldedatenGespeichert() : sp->anmeldedatenNichtGespeichert()) +
                 QLatin1Char('\n'));
    return gespeichert ? 0 : 1;
}
