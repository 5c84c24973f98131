/*
 * Logs in to the car maker's cloud and turns status queries and commands into HTTP requests. A
 * client fixes its URLs and keys when it is built, while token, account id and VIN are read from
 * globals::daciaAnmeldedaten for each request. Queries and commands first pass tokenalterTest(),
 * which may replace that session, and only then build headers and address. getDaten() leaves its
 * verdict in urteil_ and unplausibel_, from which holeBattery() decides whether to change the
 * login server. Commands count their attempts in Arbeitsdaten and report their outcome through
 * gemeldet(). A transport failure is a failed step during login but escapes from queries and
 * commands.
 */
#include "cloud/daciabefehle.h"

#include <kelvaro_build.h>
#include <charconv>
#include <cmath>
#include <tuple>

#include "cloud/befehlsmitschnitt.h"
#include "cloud/plausibel.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/ereignis.h"
#include "core/laufzeit.h"
#include "state/globals.h"
#include "store/logeintrag.h"
#include "store/speicherdaten.h"

namespace {

// Any loginServerAktuell other than 2 gives lb. The constructor reads this once through
// identitaet(), so a swap in holeBattery() takes effect only for clients built afterwards.
QString subDomain() {
    return globals::daciaAnmeldedaten->loginServerAktuell == 2 ? QStringLiteral("accounts")
                                                               : QStringLiteral("lb");
}

QString identitaet(const char* aufruf) {
    return QStringLiteral("https://") + subDomain() + QLatin1Char('.') +
           QString::fromUtf8(kelvaro::build::gigyaDomain) + QLatin1Char('/') +
           QLatin1String(aufruf);
}

std::string kompakt(const Json& j) {
    return j.dump();
}

// aktion is the API's word, pause or resume; the constructor files the results under stop and
// start, the words ladenStart() takes.
QString ladeBefehl(const char* aktion) {
    return QString::fromStdString(kompakt(
        Json{{"data", {{"type", "ChargePauseResume"}, {"attributes", {{"action", aktion}}}}}}));
}

QCoro::Task<> logGenau(const QString& text) {
    if (globals::config->logGenau) {
        co_await insertElement(text);
    }
}

bool kontaktAn() {
    return globals::config->daciaKontaktMode == DaciaKontaktMode::An;
}

// The identity service answers 200 with its verdict in "statusCode".
bool identitaetOk(const Json& antwort) {
    // A body that is no object counts as refused, just like one without the key. Compared as
    // double, 200 and 200.0 pass, while the text "200" fails.
    const auto it = antwort.is_object() ? antwort.find("statusCode") : antwort.end();
    return it != antwort.end() && it->is_number() && it->get<double>() == 200;
}

// An answer's body as JSON; null when it is none (or too deep to read).
Json alsJson(const QByteArray& body) {
    return liesJson(std::string_view(body.constData(), size_t(body.size()))).value_or(Json());
}

// Walks down one key per step and yields a pointer into j, so the result lives no longer than j.
// The contains() check must stay before the index: operator[] on a const object has no defined
// result for a missing key. For data, personId the result is nullptr when data is missing, is no
// object or lacks personId.
const Json* pfad(const Json& j, std::initializer_list<const char*> schluessel) {
    const Json* w = &j;
    for (const char* s : schluessel) {
        if (!w->is_object() || !w->contains(s)) {
            return nullptr;
        }
        w = &(*w)[s];
    }
    return w;
}

QString textOderLeer(const Json* w) {
    return w != nullptr && w->is_string() ? QString::fromStdString(w->get<std::string>())
                                          : QString();
}

// Building and reading the login requests stays out of the coroutines: their
// braced lists of literals trip the compiler there.
QByteArray loginFormular(const QString& apiKey) {
    const DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    return cloud::formular({{QStringLiteral("ApiKey"), apiKey},
                            {QStringLiteral("loginId"), d.daciaName},
                            {QStringLiteral("password"), d.daciaPasswort},
                            {QStringLiteral("include"), QStringLiteral("data")},
                            {QStringLiteral("sessionExpiration"), QStringLiteral("60")}});
}

Kopfzeilen loginKopf() {
    return {{"User-Agent", "YourApp/1.0"}, {"Content-Type", "application/x-www-form-urlencoded"}};
}

QByteArray tokenFormular(const QString& loginToken, const QString& apiKey) {
    return cloud::formular(
        {{QStringLiteral("login_token"), loginToken},
         {QStringLiteral("ApiKey"), apiKey},
         {QStringLiteral("fields"), QStringLiteral("data.personId,data.gigyaDataCenter")},
         {QStringLiteral("expiration"), QStringLiteral("87000")}});
}

// Login token and person id of an accepted login, or empty texts.
std::pair<QString, QString> liesLogin(const QByteArray& body) {
    const Json j = alsJson(body);
    if (!identitaetOk(j)) {
        return {};
    }
    return {textOderLeer(pfad(j, {"sessionInfo", "cookieValue"})),
            textOderLeer(pfad(j, {"data", "personId"}))};
}

QString liesIdToken(const QByteArray& body) {
    const Json j = alsJson(body);
    return identitaetOk(j) ? textOderLeer(pfad(j, {"id_token"})) : QString();
}

QString liesAccount(const QByteArray& body) {
    // The caller has already checked the HTTP status, so no statusCode is looked for. Of several
    // accounts the first one counts, even if it has no accountId and a later one does.
    const Json j = alsJson(body);
    const Json* konten = pfad(j, {"accounts"});
    if (konten == nullptr || !konten->is_array() || konten->empty()) {
        return {};
    }
    return textOderLeer(pfad((*konten)[0], {"accountId"}));
}

// "data" -> "attributes" of a parsed vehicle API answer; an answer without them is an error.
const Json& attribute(const Json& antwort, const QString& path) {
    // The reference points into antwort, so the caller must keep the parsed answer while reading.
    // LeseFehler leaves getDaten() as an error, not as nullopt; a 200 with an unreadable body ends
    // here too, since alsJson() then gives null.
    const Json* a = pfad(antwort, {"data", "attributes"});
    if (a == nullptr) {
        throw LeseFehler("Antwort ohne data.attributes: " + path.toStdString());
    }
    return *a;
}

// A command that the car keeps refusing is given up after every fourth
// attempt and tried anew later; the user hears of it once, until the car
// accepts that command again.
void meldeAufgegeben(Befehlsart art, const QString& text) {
    // Each command needs a bit of its own in this mask. If the mask were 1 and art had the value
    // 2, 1 & 2 is 0: the event goes out and the mask becomes 3; angenommen() with 2 brings it back
    // to 1.
    unsigned& gemeldet = laufzeit().aufgegebenGemeldet;
    if ((gemeldet & unsigned(art)) == 0) {
        gemeldet |= unsigned(art);
        melde(Ereignis::befehlAufgegeben, text);
    }
}

void angenommen(Befehlsart art) {
    laufzeit().aufgegebenGemeldet &= ~unsigned(art);
}

// Whoever waits for a command's outcome (a user's command) hears of it here.
Befehlsergebnis gemeldet(Befehlsart art, Befehlsergebnis ergebnis) {
    Befehlsmitschnitt::melde(art, ergebnis);
    return ergebnis;
}

// Why nothing goes out while the contact mode is not An.
Befehlsgrund kontaktGrund() {
    // Valid only once kontaktAn() was false: mode An would yield kontaktAus as well.
    return {globals::config->daciaKontaktMode == DaciaKontaktMode::Stunden
                ? Befehlsgrund::Art::kontaktPause
                : Befehlsgrund::Art::kontaktAus};
}

// A command's POST; a transport failure is reported as no answer and escapes.
QCoro::Task<CloudAntwort> sende(Befehlsart art, QString adresse, Kopfzeilen kopf, QByteArray body) {
    try {
        co_return co_await cloud::post(adresse, kopf, body);
    } catch (const TransportFehler& e) {
        // Reported before the rethrow, because the exception leaves the calling command at its
        // co_await and its own gemeldet() is not reached. The 0 fills the place where a refused
        // command carries its HTTP status.
        gemeldet(art, unerwartet(Befehlsgrund{Befehlsgrund::Art::keineAntwort, 0,
                                              QString::fromUtf8(e.what())}));
        throw;
    }
}

// The three login steps: their log lines and the result text of a failure.
struct Anmeldeschritt {
    const char* ok;
    const char* fehler;
    const char* ergebnis;
    bool okImmerLoggen;  // the OK line also without detailed logging
};
constexpr Anmeldeschritt gigya1{"gigya1 Anmeldung OK", "gigya1 Anmeldung Fehler", "gigya1 Fehler",
                                false};
constexpr Anmeldeschritt gigya2{"gigya2 Anmeldung OK", "gigya2 Anmeldung Fehler", "gigya2 Fehler",
                                true};
constexpr Anmeldeschritt kamereon{"kamereon Anmeldung ok", "kamereon Anmeldung Fehler",
                                  "kamereon Fehler", false};

// Writes the step's line; yields whether the step succeeded.
QCoro::Task<bool> melde(const Anmeldeschritt& s, bool ok) {
    // A failure appears only in the detailed log, even for the step whose success is logged in any
    // case.
    if (ok && s.okImmerLoggen) {
        co_await insertElement(QString::fromLatin1(s.ok));
    } else {
        co_await logGenau(QString::fromLatin1(ok ? s.ok : s.fehler));
    }
    co_return ok;
}

// A login request; one that got no answer is a failed step, not an error.
QCoro::Task<std::optional<CloudAntwort>> versuche(QCoro::Task<CloudAntwort> anfrage) {
    try {
        co_return co_await std::move(anfrage);
    } catch (const TransportFehler&) {
        co_return std::nullopt;
    }
}

}  // namespace

// Whole numbers need the first branch because to_chars writes the shortest form: 1.0 would become
// "1", here it is "1.0". 0.5 goes through to_chars and stays "0.5"; NaN and infinity fail
// isfinite() and take that way too.
QString reellText(double wert) {
    if (std::isfinite(wert) && wert == std::floor(wert) && std::fabs(wert) < 1e15) {
        return QString::number(wert, 'f', 1);
    }
    char puffer[32];
    const auto ende = std::to_chars(puffer, puffer + sizeof puffer, wert);
    return QString::fromLatin1(puffer, ende.ptr - puffer);
}

// Tests presence only, not age or acceptance by the API. The text "false" in accountId counts as
// no account.
bool DaciaBefehle::hatSitzung() {
    const DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    return !d.id_token.isEmpty() && !d.accountId.isEmpty() && d.accountId != QLatin1String("false");
}

// The match is case-sensitive: DE finds its key, de or an unlisted country gives an empty text,
// and anmeldungSenden() then stops before its first request.
QString DaciaBefehle::identitaetsSchluessel(const QString& country) {
    namespace b = kelvaro::build;
    const std::pair<const char*, const char*> schluessel[] = {{"DE", b::gigyaKeyDE},
                                                              {"AT", b::gigyaKeyAT},
                                                              {"SE", b::gigyaKeySE},
                                                              {"GB", b::gigyaKeyGB},
                                                              {"IT", b::gigyaKeyIT}};
    for (const auto& [land, key] : schluessel) {
        if (country == QLatin1String(land)) {
            return QString::fromUtf8(key);
        }
    }
    return {};
}

// globals::daciaAnmeldedaten must be filled before a client is built, since server and country are
// read here and kept for its whole life. The battery keys start and stop are the words
// ladenStart() looks up as request bodies; renaming them here alone would send an empty body.
DaciaBefehle::DaciaBefehle()
    : gigyaUrl(identitaet("accounts.login")),
      gigyaUrl2(identitaet("accounts.getJWT")),
      gigyaApiKey(identitaetsSchluessel(globals::daciaAnmeldedaten->country)),
      kamereonRootUrl(QString::fromUtf8(kelvaro::build::kamereonUrl)),
      kamereonApiKey(QString::fromUtf8(kelvaro::build::kamereonKey)),
      battery{{QStringLiteral("loadUrl"), QStringLiteral("charge/pause-resume")},
              {QStringLiteral("stop"), ladeBefehl("pause")},
              {QStringLiteral("start"), ladeBefehl("resume")},
              {QStringLiteral("statusUrl"), QStringLiteral("battery-status")}},
      klima{{QStringLiteral("startUrl"), QStringLiteral("actions/hvac-start")},
            {QStringLiteral("startJson"),
             QString::fromStdString(kompakt(
                 Json{{"data",
                       {{"type", "HvacStart"},
                        {"attributes", {{"action", "start"}, {"targetTemperature", "21"}}}}}}))},
            {QStringLiteral("statusUrl"), QStringLiteral("hvac-status")}} {}

// Headers built before a login still carry the old identity token, so they must be built anew
// after one.
Kopfzeilen DaciaBefehle::header() const {
    return {{"apikey", kamereonApiKey.toUtf8()},
            {"x-gigya-id_token", globals::daciaAnmeldedaten->id_token.toUtf8()},
            {"Content-type", "application/vnd.api+json"}};
}

// Only the charge path uses the kcm service: version 1 gives kcm/v1/vehicles, the VIN and
// charge/pause-resume. Any other path uses the car adapter: version 2 with battery-status gives
// kca/car-adapter/v2/cars, the VIN and battery-status. The login writes the account id, so an
// address built before it may name an old account.
QString DaciaBefehle::befehlsUrl(const QString& version, const QString& path) const {
    const DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    const QString dienst =
        path == battery.value(QStringLiteral("loadUrl"))
            ? QStringLiteral("kcm/v") + version + QStringLiteral("/vehicles")
            : QStringLiteral("kca/car-adapter/v") + version + QStringLiteral("/cars");
    return kamereonRootUrl + QStringLiteral("/commerce/v1/accounts/") + d.accountId +
           QStringLiteral("/kamereon/") + dienst + QLatin1Char('/') + d.vin + QLatin1Char('/') +
           path + QStringLiteral("?country=") + d.country;
}

QCoro::Task<QString> DaciaBefehle::anmeldung() {
    // A login stopped by the contact mode returns this text instead of ok and is not passed to
    // cloud::anmeldungVersucht(), so it is not recorded as a failed attempt.
    if (!kontaktAn()) {
        co_await insertElement(QStringLiteral("DaciaAbfrage aus: Anmeldung"));
        co_return QStringLiteral("DaciaAbfrage aus: Anmeldung");
    }
    const QString ergebnis = co_await anmeldungSenden();
    cloud::anmeldungVersucht(ergebnis == QLatin1String("ok"));
    co_return ergebnis;
}

QCoro::Task<QString> DaciaBefehle::anmeldungSenden() {
    if (gigyaApiKey.isEmpty()) {
        // No identity key for this country: nothing is sent.
        co_await insertElement(QStringLiteral("Anmeldung Fehler: Land ") +
                               globals::daciaAnmeldedaten->country +
                               QStringLiteral(" wird nicht unterstützt"));
        co_return QStringLiteral("gigya1 Fehler");
    }

    // Step 1: login name and password give a login token and the person id.
    const auto a1 =
        co_await versuche(cloud::post(gigyaUrl, loginKopf(), loginFormular(gigyaApiKey)));
    const auto [loginToken, personId] = a1 ? liesLogin(a1->body) : std::pair<QString, QString>();
    if (!co_await melde(gigya1, !loginToken.isEmpty() && !personId.isEmpty())) {
        co_return QString::fromLatin1(gigya1.ergebnis);
    }

    // Step 2: the login token gives the identity token.
    const auto a2 =
        co_await versuche(cloud::post(gigyaUrl2, {}, tokenFormular(loginToken, gigyaApiKey)));
    const QString idToken = a2 ? liesIdToken(a2->body) : QString();
    if (!co_await melde(gigya2, !idToken.isEmpty())) {
        co_return QString::fromLatin1(gigya2.ergebnis);
    }
    // Must be stored before step 3, because header() takes the token from here. If step 3 fails,
    // the new token stays beside the previous accountId and tokenTime.
    globals::daciaAnmeldedaten->id_token = idToken;

    // Step 3: the vehicle API account of the person.
    const auto a3 = co_await versuche(
        cloud::get(kamereonRootUrl + QStringLiteral("/commerce/v1/persons/") + personId +
                       QStringLiteral("?country=") + globals::daciaAnmeldedaten->country,
                   header()));
    // This step is judged by the HTTP status, steps 1 and 2 by the statusCode in the body.
    const QString accountId = a3 && a3->status == 200 ? liesAccount(a3->body) : QString();
    if (!co_await melde(kamereon, !accountId.isEmpty())) {
        co_return QString::fromLatin1(kamereon.ergebnis);
    }
    globals::daciaAnmeldedaten->accountId = accountId;
    // Set only after all three steps, so a login that broke off does not make the session look
    // fresh to tokenalterTest().
    globals::daciaAnmeldedaten->tokenTime = jetzt();
    ohneWarten(speicherDaten(Schluessel::daciaAnmeldedaten));
    co_return QStringLiteral("ok");
}

// grenze is the oldest tokenTime still accepted; a token stamped exactly then passes. The outcome
// of the login is not passed on, which is why the commands ask hatSitzung() afterwards.
QCoro::Task<bool> DaciaBefehle::tokenalterTest() {
    const DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    QDateTime grenze;
    switch (d.tokenModeAktuell) {
        case 1:
            grenze = jetzt().addSecs(-qint64(tokenDelay) * 3600);
            break;
        case 2:
            // Two minutes less than a cycle: with zyklus 30 the limit lies 28 minutes back, so a
            // token taken 29 minutes ago is renewed. With zyklus 2 the limit is the present
            // moment, below that it lies in the future.
            grenze = jetzt().addSecs(-(qint64(globals::config->zyklus) - 2) * 60);
            break;
        default:
            grenze = jetzt();
            break;
    }
    if (d.tokenTime < grenze) {
        // A login that failed in this run would only fail again, after its full deadline.
        if (cloud::anmeldungFrei()) {
            co_await anmeldung();
        }
    } else {
        co_await sitzungErneuern();
    }
    co_return true;
}

QCoro::Task<bool> DaciaBefehle::sitzungErneuern() {
    // Asked before anything is sent, so a run that may not renew costs no request. With contact
    // off anmeldung() returns its own text and the result is false as well.
    if (!cloud::erneuerungNehmen()) {
        co_return false;
    }
    co_await logGenau(QStringLiteral("Sitzung abgelehnt: neue Anmeldung"));
    co_return co_await anmeldung() == QLatin1String("ok");
}

QCoro::Task<bool> DaciaBefehle::tokenReset() {
    // 24 hours back lies beyond the 12 hours of mode 1 and before the present moment of the
    // default mode, so the test below finds the token too old there. The old token stays in place
    // until a login replaces it.
    globals::daciaAnmeldedaten->tokenTime = jetzt().addSecs(-24 * 3600);
    ohneWarten(speicherDaten(Schluessel::daciaAnmeldedaten));
    if (globals::config->logGenau) {
        ohneWarten(insertElement(QStringLiteral("Token Reset")));
    }
    co_return co_await tokenalterTest();
}

template <class T>
QCoro::Task<std::optional<T>> DaciaBefehle::getDaten(QString version, QString path,
                                                     T (*reader)(const Json&)) {
    if (!co_await tokenalterTest()) {
        co_return std::nullopt;
    }
    const QString adresse = befehlsUrl(version, path);
    if (!kontaktAn()) {
        co_await insertElement(QStringLiteral("DaciaAbfrage aus: HoleDaten"));
        co_return std::nullopt;
    }
    CloudAntwort a = co_await cloud::get(adresse, header());
    urteil_ = cloud::urteil(a.status);
    // The request is repeated only after a successful new login, and address and headers are built
    // again because that login replaced accountId and id_token. The repeat's verdict overwrites
    // the first; without a repeat a refusal stays in urteil_ and keeps holeBattery() from swapping
    // the server.
    if (urteil_ == cloud::Urteil::abgelehnt && co_await sitzungErneuern()) {
        a = co_await cloud::get(befehlsUrl(version, path), header());
        urteil_ = cloud::urteil(a.status);
    }
    if (a.status != 200) {
        co_return std::nullopt;
    }
    const Json antwort = alsJson(a.body);
    const T wert = reader(attribute(antwort, path));
    // T picks the overload of pruefe(); a battery at 130 gives "Ladestand 130 %" and the caller
    // gets no value. unplausibel_ is not set back, so it holds for the rest of this client's life.
    if (const QString grund = plausibel::pruefe(wert); !grund.isEmpty()) {
        unplausibel_ = true;
        co_await insertElement(QStringLiteral("Unplausible Antwort (%1): %2").arg(path, grund));
        co_return std::nullopt;
    }
    co_return wert;
}

// The template body is visible only in this source file, so callers elsewhere link against these
// instantiations. A further record type needs its own line here and a plausibel::pruefe()
// overload.
template QCoro::Task<std::optional<BatteryStatus>> DaciaBefehle::getDaten(
    QString, QString, BatteryStatus (*)(const Json&));
template QCoro::Task<std::optional<Cockpit>> DaciaBefehle::getDaten(QString, QString,
                                                                    Cockpit (*)(const Json&));
template QCoro::Task<std::optional<Location>> DaciaBefehle::getDaten(QString, QString,
                                                                     Location (*)(const Json&));
template QCoro::Task<std::optional<HvacStatus>> DaciaBefehle::getDaten(QString, QString,
                                                                       HvacStatus (*)(const Json&));

QCoro::Task<std::optional<BatteryStatus>> DaciaBefehle::holeBattery() {
    auto& k = globals::ladeKlimaKonfig;
    // Stored before the request, so a query that fails or throws also counts as the last one.
    k->letzteAbfrage = jetzt();
    co_await speicherDaten(Schluessel::ladeKlimaKonfig);
    const int vorherStand = globals::autoInfos->batteryStatus.batteryLevel;
    const double vorherStatus = globals::autoInfos->batteryStatus.chargingStatus;

    // A TransportFehler or LeseFehler leaves the method here, so neither the login server nor
    // batteryHoleFehler is touched.
    const std::optional<BatteryStatus> b = co_await getDaten(
        QStringLiteral("2"), battery.value(QStringLiteral("statusUrl")), &BatteryStatus::fromJson);
    if (!b) {
        DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
        // Neither a refusal that no fresh login has met yet nor values that
        // cannot be true say anything about the login server.
        if (d.loginServerAuswahl == 0 && urteil_ != cloud::Urteil::abgelehnt && !unplausibel_) {
            // 1 becomes 2, any other value becomes 1. This client keeps its const URLs; the next
            // one built uses the new server.
            d.loginServerAktuell = d.loginServerAktuell == 1 ? 2 : 1;
            co_await insertElement(
                QStringLiteral("Tausche Login-Server zu %1").arg(d.loginServerAktuell));
            ohneWarten(speicherDaten(Schluessel::daciaAnmeldedaten));
        }
        co_await insertElement(globals::config->logGenau
                                   ? QStringLiteral("Hole Batterie Daten Fehler")
                                   : QStringLiteral("Hole Daten fehler"));
        globals::arbeitsdaten->batteryHoleFehler = true;
    } else {
        // Another run may have stored a newer report meanwhile; the previous
        // values are those of the report before this one.
        if (globals::autoInfos->batteryStatus.batteryLevel > vorherStand ||
            k->letzterKontakt < jetzt().addSecs(600)) {
            k->letzterBatteriewert = vorherStand;
            k->letzterChargingStatus = vorherStatus;
            co_await speicherDaten(Schluessel::ladeKlimaKonfig);
        }
        // Moves only with a usable answer, unlike letzteAbfrage, which moves with each attempt.
        k->letzterKontakt = jetzt();
        co_await speicherDaten(Schluessel::ladeKlimaKonfig);
        co_await insertElement(QStringLiteral("Batterie %1% Charging %2 Plugin %3")
                                   .arg(b->batteryLevel)
                                   .arg(reellText(b->chargingStatus))
                                   .arg(b->plugStatus));
        globals::arbeitsdaten->batteryHoleFehler = false;
    }
    co_await speicherDaten(Schluessel::arbeitsdaten);
    co_return b;
}

namespace {

// The three smaller queries differ only in resource and log lines.
template <class T>
QCoro::Task<std::optional<T>> holeEinfach(DaciaBefehle& client, QString version, QString path,
                                          T (*reader)(const Json&), const char* art) {
    // client is held by reference across this wait, so whoever awaits holeCokpit(), holeLocation()
    // or holeKlima() must keep the client alive until the task ends. An exception from the query
    // skips the log line.
    const std::optional<T> r = co_await client.getDaten(version, path, reader);
    co_await logGenau(
        QStringLiteral("Hole %1 Daten %2")
            .arg(QLatin1String(art), r ? QStringLiteral("OK") : QStringLiteral("Fehler")));
    co_return r;
}

}  // namespace

QCoro::Task<std::optional<Cockpit>> DaciaBefehle::holeCokpit() {
    return holeEinfach(*this, QStringLiteral("1"), cockpitUrl, &Cockpit::fromJson, "Cockpit");
}

QCoro::Task<std::optional<Location>> DaciaBefehle::holeLocation() {
    return holeEinfach(*this, QStringLiteral("1"), locationUrl, &Location::fromJson, "Location");
}

QCoro::Task<std::optional<HvacStatus>> DaciaBefehle::holeKlima() {
    return holeEinfach(*this, QStringLiteral("1"), klima.value(QStringLiteral("statusUrl")),
                       &HvacStatus::fromJson, "Klima");
}

// aktion must be start or stop; anything else is counted as a stop but has no command body in
// battery. The attempt is counted and saved first, so it still counts when sending throws. Each
// co_return passes through gemeldet(), a transport failure through sende().
QCoro::Task<Befehlsergebnis> DaciaBefehle::ladenStart(QString aktion) {
    Arbeitsdaten& a = *globals::arbeitsdaten;
    const bool start = aktion == QLatin1String("start");
    const Befehlsart art = start ? Befehlsart::ladenStart : Befehlsart::ladenStopp;
    int& zaehler = start ? a.befehlLadenSart : a.befehlLadenStopp;
    // From 0, three attempts leave the counter at 1, 2 and 3; the fourth sets it back to 0,
    // reports the command as given up and still goes on to send it. auswertungLademanagement()
    // also sets it to 0 once the car shows the wanted state.
    if (++zaehler == 4) {
        zaehler = 0;
        // Remembers that the fourth start was reached at plugStatus 3; auswertungLademanagement()
        // passes this to its decision and clears it once plugStatus is no longer 3.
        if (start && globals::autoInfos->batteryStatus.plugStatus == 3) {
            a.plugin3Fehler = true;
        }
        const QString text = start ? QStringLiteral("Befehl Laden Start gelöscht")
                                   : QStringLiteral("Befehl Laden Stopp gelöscht");
        meldeAufgegeben(art, text);
        co_await insertElement(text);
    }
    co_await speicherDaten(Schluessel::arbeitsdaten);
    if (!co_await tokenalterTest()) {
        co_return gemeldet(art, unerwartet(Befehlsgrund{Befehlsgrund::Art::keineAnmeldung}));
    }
    if (!kontaktAn()) {
        co_await insertElement(QStringLiteral("DaciaAbfrage aus: Laden ") + aktion);
        co_return gemeldet(art, unerwartet(kontaktGrund()));
    }
    // tokenalterTest() returns true even after a failed login, so this check is what holds back a
    // command without account or token.
    if (!hatSitzung()) {
        co_await insertElement(QStringLiteral("Keine Anmeldung: Laden ") + aktion);
        co_return gemeldet(art, unerwartet(Befehlsgrund{Befehlsgrund::Art::keineAnmeldung}));
    }
    const CloudAntwort antwort = co_await sende(
        art, befehlsUrl(QStringLiteral("1"), battery.value(QStringLiteral("loadUrl"))), header(),
        battery.value(aktion).toUtf8());
    urteil_ = cloud::urteil(antwort.status);
    const BatteryStatus& b = globals::autoInfos->batteryStatus;
    const QString zustand =
        QStringLiteral("%1 %2").arg(b.plugStatus).arg(reellText(b.chargingStatus));
    // Unlike a query in getDaten(), a refused command is not repeated within this call.
    if (antwort.status != 200) {
        co_await insertElement(QStringLiteral("Laden ") + aktion + QStringLiteral(" Fehler ") +
                               zustand);
        co_return gemeldet(art,
                           unerwartet(Befehlsgrund{Befehlsgrund::Art::abgelehnt, antwort.status}));
    }
    if (!start) {
        // The level at the accepted stop becomes the previous level that
        // auswertungLademanagement() hands to laedt(), unless a later battery query replaces it.
        globals::ladeKlimaKonfig->letzterBatteriewert = b.batteryLevel;
    }
    angenommen(art);
    co_await insertElement(QStringLiteral("Laden ") + aktion + QStringLiteral(" OK ") + zustand);
    co_return gemeldet(art, antwort.body);
}

// Same course as ladenStart(), with its own counter and event bit: the fourth attempt in a row is
// reported as given up and still sent. An accepted start leaves the counter alone;
// auswertungKlimamanagement() sets it back.
QCoro::Task<Befehlsergebnis> DaciaBefehle::klimaStart() {
    constexpr Befehlsart art = Befehlsart::klimaStart;
    Arbeitsdaten& a = *globals::arbeitsdaten;
    if (++a.befehlKlimaStart == 4) {
        a.befehlKlimaStart = 0;
        meldeAufgegeben(art, QStringLiteral("Befehl Klima Start gelöscht"));
        co_await insertElement(QStringLiteral("Befehl Klima Start gelöscht"));
    }
    co_await speicherDaten(Schluessel::arbeitsdaten);
    if (!co_await tokenalterTest()) {
        co_return gemeldet(art, unerwartet(Befehlsgrund{Befehlsgrund::Art::keineAnmeldung}));
    }
    if (!kontaktAn()) {
        co_await insertElement(QStringLiteral("DaciaAbfrage aus: KlimaStart"));
        co_return gemeldet(art, unerwartet(kontaktGrund()));
    }
    if (!hatSitzung()) {
        co_await insertElement(QStringLiteral("Keine Anmeldung: KlimaStart"));
        co_return gemeldet(art, unerwartet(Befehlsgrund{Befehlsgrund::Art::keineAnmeldung}));
    }
    const CloudAntwort antwort = co_await sende(
        art, befehlsUrl(QStringLiteral("1"), klima.value(QStringLiteral("startUrl"))), header(),
        klima.value(QStringLiteral("startJson")).toUtf8());
    urteil_ = cloud::urteil(antwort.status);
    if (antwort.status != 200) {
        co_await insertElement(QStringLiteral("Klima Start Fehler"));
        co_return gemeldet(art,
                           unerwartet(Befehlsgrund{Befehlsgrund::Art::abgelehnt, antwort.status}));
    }
    angenommen(art);
    co_await insertElement(QStringLiteral("Klima Start OK"));
    co_return gemeldet(art, antwort.body);
}
