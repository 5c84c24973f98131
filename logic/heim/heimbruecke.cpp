/*
 * Connects the program run to an MQTT broker in both directions. Outward, werte() turns a registry
 * snapshot into named values, and veroeffentliche() sends those that differ from gesendet_, the
 * memory of what the broker was given. Inward, beiNachricht() checks a command's rate, size and
 * value, then fuehreAus() runs it on the program run and reports the outcome. Both wait for
 * geladen_, set once the program run signals its start. New settings come through uebernehme(),
 * which clears up under the old topics before anwenden() opens the next connection.
 */
#include "heim/heimbruecke.h"

#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cmath>

#include "control/ladezeit.h"
#include "core/async.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/laufzeit.h"
#include "cycle/stand.h"
#include "heim/haerkennung.h"
#include "state/globals.h"

namespace {

// The bridge built last, not owned here; the constructor sets it and the destructor clears it.
HeimBruecke* aktuelleBruecke = nullptr;

using Art = Befehlsgrund::Art;

// Program time as Home Assistant reads a timestamp: with its offset.
Json zeitpunkt(const QDateTime& t) {
    // Becomes JSON null, which the single topics show as an empty message.
    if (!t.isValid()) {
        return nullptr;
    }
    // A local time printed with ISODate carries no offset; fixing the offset first gives
    // "08:00:00+02:00" instead of a bare "08:00:00".
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

// The words are what consumers of the "programme" topic see, so changing one breaks their rules. A
// value outside the enumeration also ends as "none".
const char* programmName(LadeProgrammArt a) {
    switch (a) {
        case LadeProgrammArt::Beginnen_am:
            return "start_at";
        case LadeProgrammArt::Beenden_am:
            return "ready_by";
        case LadeProgrammArt::Beenden80_am:
            return "percent_then_ready_by";
        case LadeProgrammArt::Kein_Programm:
            break;
    }
    return "none";
}

// The same three words as the select's options and the "contact_mode" command; fuehreAus() maps
// them back.
const char* kontaktName(DaciaKontaktMode m) {
    switch (m) {
        case DaciaKontaktMode::Aus:
            return "off";
        case DaciaKontaktMode::Stunden:
            return "pause";
        case DaciaKontaktMode::An:
            break;
    }
    return "on";
}

// The values by topic name, in the order of the topic table; null: never received.
std::vector<std::pair<const char*, Json>> werte() {
    // Held to the end of the function: the references below point into records that this snapshot
    // keeps alive, even if the registry replaces them.
    const Stand s = aktuellerStand();
    const BatteryStatus& b = s.autoInfos->batteryStatus;
    const LadeKlimaKonfig& k = *s.ladeKlimaKonfig;
    const Config& c = *s.config;
    const Location& ort = s.autoInfos->location;
    // The record's defaults (all zero) are no report of the car's: a car
    // that answered has some range or level, or at least says it is unplugged
    // with a plug status of its own.
    const bool akku = b.timestamp.isValid() &&
                      (b.batteryLevel != 0 || b.batteryAutonomy != 0 || b.plugStatus != 0 ||
                       b.chargingStatus != 0.0 || b.chargingRemainingTime != 0);
    // The value is computed before the call, known or not, so each expression passed in must also
    // cope with the record's defaults.
    const auto wenn = [](bool bekannt, Json wert) { return bekannt ? std::move(wert) : Json(); };

    // Null until something is known: status 0 gives false, 1, 2 or above 3 gives true, and a
    // negative one stays null.
    Json steckt;
    if (akku && b.plugStatus == 3) {
        // The car cannot tell; charging shows that it is plugged in.
        steckt = k.charging ? Json(true) : Json();
    } else if (akku && b.plugStatus >= 1) {
        steckt = true;
    } else if (akku && b.plugStatus == 0) {
        steckt = false;
    }
    const int grenze = c.ladebegrenzung;
    // Stays null unless both coordinates are finite and in range. Latitude 0 with longitude 10
    // still counts as a place; only the pair 0, 0 does not.
    Json position;
    // 0, 0 is the record's default, not a place the car reported.
    if (std::isfinite(ort.gpsLatitude) && std::isfinite(ort.gpsLongitude) &&
        std::abs(ort.gpsLatitude) <= 90.0 && std::abs(ort.gpsLongitude) <= 180.0 &&
        (ort.gpsLatitude != 0.0 || ort.gpsLongitude != 0.0)) {
        position = {{"latitude", ort.gpsLatitude}, {"longitude", ort.gpsLongitude}};
    }
    // An unreachable cloud comes first and hides a failed query, so consumers see one error at a
    // time.
    QString fehler;
    if (laufzeit().cloudWegGemeldet) {
        fehler = QStringLiteral("cloud unreachable");
    } else if (s.arbeitsdaten->batteryHoleFehler) {
        fehler = QStringLiteral("vehicle data query failed");
    }
    // The contact time is stamped by a received battery report; before one it is the default.
    const bool kontakt = akku && k.letzterKontakt.isValid();
    const bool programm = k.ladeProgrammArt != LadeProgrammArt::Kein_Programm;
    const bool klima = k.klimaProgramm != KlimaProgramm::Kein_Programm;
    // The names are the topic names and the keys of the "state" object; those in the discovery
    // table must stay equal to it. With a limit of 80, a level of 85 gives time_to_limit 0, not a
    // negative time; at a level of 100 time_to_full comes from restzeit() instead of ladeDauer().
    return {
        {"battery_level", wenn(akku, b.batteryLevel)},
        {"range", wenn(akku, b.batteryAutonomy)},
        {"plugged", steckt},
        {"charging", wenn(akku, k.charging)},
        {"time_to_full", wenn(akku, b.batteryLevel < 100 ? ladeDauer(100, b) : restzeit(b))},
        {"time_to_limit", wenn(akku, b.batteryLevel < grenze ? ladeDauer(grenze, b) : 0)},
        {"odometer",
         wenn(s.autoInfos->cockpit.totalMileage > 0, s.autoInfos->cockpit.totalMileage)},
        {"position", position},
        {"charge_limit", grenze},
        {"programme", programmName(k.ladeProgrammArt)},
        {"programme_time", programm ? zeitpunkt(k.ladenDatumZeit) : Json()},
        {"climate_programme", klima ? "start_at" : "none"},
        {"climate_time", klima ? zeitpunkt(k.klimaDatumZeit) : Json()},
        {"contact_mode", kontaktName(c.daciaKontaktMode)},
        {"pause_hours", c.daciaAbfrageAusStd},
        {"pause_until", c.daciaKontaktMode == DaciaKontaktMode::Stunden
                            ? zeitpunkt(c.daciaAbfrageAusBis)
                            : Json()},
        {"last_query", zeitpunkt(k.letzteAbfrage)},
        {"last_contact", kontakt ? zeitpunkt(k.letzterKontakt) : Json()},
        {"cloud", wenn(kontakt, !laufzeit().cloudWegGemeldet)},
        {"last_error", fehler.isEmpty() ? "none" : fehler.toStdString()},
    };
}

// One value as its own topic carries it: text as it is, yes/no as ON/OFF.
QByteArray alsText(const Json& j) {
    // Checked first because dump() would put quotes round the text, and "none" would arrive as
    // "\"none\"".
    if (j.is_string()) {
        return QByteArray::fromStdString(j.get<std::string>());
    }
    if (j.is_boolean()) {
        return j.get<bool>() ? QByteArrayLiteral("ON") : QByteArrayLiteral("OFF");
    }
    // Numbers and the position object go out as JSON, 80 as "80". A null would become the word
    // "null", so zustand() sorts nulls out before calling this.
    return QByteArray::fromStdString(j.dump());
}

// The readable reason for the "result" topic. Only a refusal uses the status and only an error the
// text of its own.
QString grundText(const Befehlsgrund& g) {
    switch (g.art) {
        case Art::abgelehnt:
            return QStringLiteral("refused by the car's cloud (status %1)").arg(g.status);
        case Art::keineAntwort:
            return QStringLiteral("no answer from the car's cloud");
        case Art::kontaktAus:
            return QStringLiteral("cloud contact is off");
        case Art::kontaktPause:
            return QStringLiteral("cloud contact is paused");
        case Art::keineAnmeldung:
            return QStringLiteral("not logged in to the car's cloud");
        case Art::naechsterZyklus:
            return QStringLiteral("the minute cycle sends it when it is due");
        case Art::nichtNoetig:
            return QStringLiteral("the car already is so");
        case Art::ungueltig:
            return QStringLiteral("value not taken");
        case Art::beschaeftigt:
            return QStringLiteral("the same command is still running");
        case Art::fehler:
            return QStringLiteral("error: ") + g.text;
    }
    return {};
}

// accepted / refused / not_sent / next_cycle, as a consumer tells them apart.
QString grundArt(const Befehlsgrund& g) {
    // Whatever is not named here, such as a switched-off contact or a missing login, counts as not
    // sent. A new reason lands there too unless it gets a case.
    switch (g.art) {
        case Art::abgelehnt:
        case Art::ungueltig:
        case Art::beschaeftigt:
            return QStringLiteral("refused");
        case Art::naechsterZyklus:
            return QStringLiteral("next_cycle");
        default:
            return QStringLiteral("not_sent");
    }
}

// These four share the PRESS payload and the limit of one a minute in beiNachricht(); the others
// carry a value and have no such limit.
bool istAutobefehl(const QString& name) {
    return name == QLatin1String("charge_now") || name == QLatin1String("stop_charging") ||
           name == QLatin1String("climate_now") || name == QLatin1String("refresh");
}

// A whole number from `von` to `bis`, digits only.
std::optional<int> zahl(const QByteArray& text, int von, int bis) {
    // Four digits at most, so toInt() cannot overflow. " 80 " gives 80 and "0100" gives 100, while
    // "-5", "8.5" and "00100" give nothing.
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.size() > 4 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int w = t.toInt();
    if (w < von || w > bis) {
        return std::nullopt;
    }
    return w;
}

// Pointers into `c`, valid only as long as it lives. The order must stay fixed: fuehreAus() finds
// a position in one Config and applies it to another.
std::array<int*, 6> presets(Config& c) {
    return {&c.ladebegrenzungB1, &c.ladebegrenzungB2, &c.ladebegrenzungB3,
            &c.ladebegrenzungB4, &c.ladebegrenzungB5, &c.ladebegrenzungB6};
}

// Longer payloads are no command of ours.
constexpr qsizetype kMaxBefehl = 32;

}  // namespace

HeimBruecke::HeimBruecke(Programmlauf& lauf, QString dokumente, QObject* parent)
    : QObject(parent), lauf_(lauf), dokumente_(std::move(dokumente)) {
    aktuelleBruecke = this;
    QString fehler;
    // An error text does not stop the construction; it is reported with the file's path and the
    // bridge goes on with what lade() returned.
    einstellungen_ = MqttEinstellungen::lade(dokumente_, &fehler);
    if (!fehler.isEmpty()) {
        diagnose(QStringLiteral("MQTT: settings in %1 not used: %2")
                     .arg(MqttEinstellungen::dateiPfad(dokumente_), fehler));
    }
    // Values go out after each finished piece of work of the program run, not on a timer of their
    // own.
    connect(&lauf_, &Programmlauf::arbeitBeendet, this, &HeimBruecke::veroeffentliche);
    connect(&lauf_, &Programmlauf::gestartet, this, [this] {
        // From here on publishing and commands are open; a connection made earlier gets its first
        // values by the call below.
        geladen_ = true;
        veroeffentliche();
    });
    connect(&verbindung_, &MqttVerbindung::verbunden, this, &HeimBruecke::beiVerbindung);
    connect(&verbindung_, &MqttVerbindung::getrennt, this, &HeimBruecke::lageGeaendert);
    connect(&verbindung_, &MqttVerbindung::gescheitert, this, &HeimBruecke::lageGeaendert);
    connect(&verbindung_, &MqttVerbindung::nachricht, this, &HeimBruecke::beiNachricht);
    // Comes last, so that the signals are connected before the connection can report anything.
    anwenden();
}

HeimBruecke::~HeimBruecke() {
    if (verbindung_.istVerbunden()) {
        // After an orderly disconnect a broker drops the will, so "offline" has to be written
        // while the connection still stands.
        verbindung_.sende(topic(QStringLiteral("status")), QByteArrayLiteral("offline"), true);
    }
    verbindung_.stoppe();
    // A bridge built later may already have taken the pointer; it must not lose it to this one's
    // end.
    if (aktuelleBruecke == this) {
        aktuelleBruecke = nullptr;
    }
}

HeimBruecke* HeimBruecke::aktuell() {
    return aktuelleBruecke;
}

HeimBruecke::Lage HeimBruecke::lage() const {
    // Switched on but not connected counts as connecting, after a failed attempt as well.
    if (!einstellungen_.an) {
        return Lage::aus;
    }
    return verbindung_.istVerbunden() ? Lage::verbunden : Lage::verbindet;
}

// Uses the settings in force, so topics under an old prefix can only be built before
// einstellungen_ is replaced.
QString HeimBruecke::topic(const QString& name) const {
    return einstellungen_.praefix + QLatin1Char('/') + name;
}

// Checks, saves, clears up and reconnects, in that order. A returned reason means that the check
// or the save failed and the running connection and settings were left as they were; nullopt means
// the new ones are in force.
std::optional<MqttGrund> HeimBruecke::uebernehme(const MqttEinstellungen& neu) {
    // Settings that are switched off are saved unchecked, so half-filled ones can be kept.
    if (neu.an) {
        if (auto f = neu.fehler()) {
            return f;
        }
    }
    QString fehler;
    if (!neu.speichere(dokumente_, &fehler)) {
        return MqttGrund{MqttGrund::Art::nichtGeschrieben,
                         MqttEinstellungen::dateiPfad(dokumente_) + QStringLiteral(": ") + fehler};
    }
    if (verbindung_.istVerbunden()) {
        // What goes away with the old settings is taken off the broker while
        // we can still reach it.
        if (einstellungen_.haErkennung && (!neu.haErkennung || !neu.an)) {
            erkennungSenden(false);
        }
        if (neu.praefix != einstellungen_.praefix) {
            // With the prefix changed from "auto" to "car", "auto/range" would stay on the broker
            // for good; an empty retained message deletes it. Names without a value were already
            // sent empty.
            for (const auto& [name, wert] : gesendet_) {
                if (wert) {
                    verbindung_.sende(topic(name), {}, true);
                }
            }
            verbindung_.sende(topic(QStringLiteral("status")), {}, true);
        } else {
            verbindung_.sende(topic(QStringLiteral("status")), QByteArrayLiteral("offline"), true);
        }
        verbindung_.stoppe();
    }
    // Only now, because topic() and erkennungSenden() above still needed the old prefix.
    einstellungen_ = neu;
    anwenden();
    return std::nullopt;
}

// Builds the connection anew from einstellungen_, or leaves it stopped when they are switched off.
// Runs at construction and after each change of settings.
void HeimBruecke::anwenden() {
    if (verbindung_.istVerbunden()) {
        verbindung_.sende(topic(QStringLiteral("status")), QByteArrayLiteral("offline"), true);
    }
    verbindung_.stoppe();
    // What was sent belongs to the former connection or prefix; kept, it would make
    // veroeffentliche() skip unchanged values.
    gesendet_.clear();
    erkennungVin_.clear();
    if (einstellungen_.an) {
        MqttVerbindung::Ziel z;
        z.host = einstellungen_.host;
        z.port = einstellungen_.port;
        z.tls = einstellungen_.tls;
        z.caDatei = einstellungen_.caDatei;
        z.benutzer = einstellungen_.benutzer;
        z.passwort = einstellungen_.passwort;
        // A broker drops an existing client when another comes with the same id, so each start
        // draws its own. The number is padded to eight hex digits: 255 gives "kelvaro-000000ff".
        z.clientId = QStringLiteral("kelvaro-%1")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // The broker itself publishes this when the connection breaks without a goodbye. It is the
        // topic that the discovery messages name for availability.
        z.willTopic = topic(QStringLiteral("status"));
        z.willText = QByteArrayLiteral("offline");
        verbindung_.starte(std::move(z));
    }
    emit lageGeaendert();
}

void HeimBruecke::beiVerbindung() {
    verbindung_.sende(topic(QStringLiteral("status")), QByteArrayLiteral("online"), true);
    // Commands move the car: only from a broker that knows who we are, so
    // that only its accounts' clients can give them.
    if (einstellungen_.benutzer.isEmpty()) {
        diagnose(
            QStringLiteral("MQTT: connected without a user; commands are taken only with a "
                           "broker account"));
    } else {
        // The plus sign covers exactly one level, so deeper topics do not arrive.
        verbindung_.abonniere(topic(QStringLiteral("command/+")));
        if (!einstellungen_.tls) {
            diagnose(
                QStringLiteral("MQTT: the password goes to the broker unencrypted; switch "
                               "TLS on"));
        }
    }
    // The broker may have lost what it held (a restart without persistence): all of it again.
    gesendet_.clear();
    erkennungVin_.clear();
    // Does nothing while the records are not yet read; the handler of the program run's start then
    // catches up.
    veroeffentliche();
    if (!einstellungen_.haErkennung) {
        // Clears descriptions that an earlier run with discovery switched on may have left
        // retained.
        erkennungSenden(false);
    }
    emit lageGeaendert();
}

void HeimBruecke::erkennungSenden(bool an) {
    // Announcing takes the current vehicle number, removing the one announced last, so that after
    // a new login the old car's topics are cleared and not the new one's. Without a remembered
    // number, removal also takes the current one.
    const QString vin =
        an || erkennungVin_.isEmpty() ? aktuellerStand().daciaAnmeldedaten->vin : erkennungVin_;
    for (const HaKonfiguration& k :
         haKonfigurationen(einstellungen_.praefix, vin, globals::appVersion)) {
        // An empty retained message deletes the description at the broker, and Home Assistant then
        // removes the entity.
        verbindung_.sende(k.topic, an ? k.text : QByteArray(), true);
    }
    erkennungVin_ = an ? vin : QString();
}

// The values as single topics carry them; nullopt stands for unknown and is later sent as an empty
// message.
std::vector<std::pair<QString, std::optional<QByteArray>>> HeimBruecke::zustand() const {
    std::vector<std::pair<QString, std::optional<QByteArray>>> r;
    for (const auto& [name, wert] : werte()) {
        r.emplace_back(QString::fromLatin1(name),
                       wert.is_null() ? std::nullopt : std::optional(alsText(wert)));
    }
    return r;
}

// All values in one object with their JSON types: here yes/no is true/false and unknown is null,
// unlike on the single topics.
QByteArray HeimBruecke::zustandJson() const {
    Json j = Json::object();
    for (auto& [name, wert] : werte()) {
        j[name] = std::move(wert);
    }
    return QByteArray::fromStdString(j.dump());
}

// Sends only what has changed since the last successful send, so it can be called after any event
// at little cost.
void HeimBruecke::veroeffentliche() {
    // Before the start-up has read the records the registry holds only defaults.
    if (!verbindung_.istVerbunden() || !geladen_) {
        return;
    }
    if (einstellungen_.haErkennung) {
        const QString vin = aktuellerStand().daciaAnmeldedaten->vin;
        // Without a login both numbers are empty and equal, so no device is announced.
        if (vin != erkennungVin_) {
            // Another car (a new login): its device replaces the old one.
            if (!erkennungVin_.isEmpty()) {
                erkennungSenden(false);
            }
            erkennungSenden(true);
        }
    }
    auto werte = zustand();
    werte.emplace_back(QStringLiteral("state"), zustandJson());
    for (auto& [name, wert] : werte) {
        const auto it = gesendet_.find(name);
        // An unknown value sent before equals the present one and is skipped; a name not yet in
        // the map is sent even when unknown, to clear what an earlier run left.
        if (it != gesendet_.end() && it->second == wert) {
            continue;
        }
        // An empty retained message clears what the broker held: unknown stays unknown.
        if (verbindung_.sende(topic(name), wert.value_or(QByteArray()), true)) {
            // Noted only when sende() returned true; otherwise the next call tries the value
            // again.
            gesendet_[name] = std::move(wert);
        }
    }
}

// Answers a command, for example {"command":"refresh","outcome":"accepted"}. Not retained, so a
// client that connects later does not take an old outcome for a new one.
void HeimBruecke::ausgang(const QString& befehl, const QString& art, const QString& grund) {
    Json j = {{"command", befehl.toStdString()}, {"outcome", art.toStdString()}};
    if (!grund.isEmpty()) {
        j["reason"] = grund.toStdString();
    }
    verbindung_.sende(topic(QStringLiteral("result")), QByteArray::fromStdString(j.dump()), false);
}

// The checks run from cheap to specific: topic, rate, retained, size, start-up, then the command's
// own value. Only what passes them all reaches fuehreAus().
void HeimBruecke::beiNachricht(const QString& t, const QByteArray& text, bool behalten) {
    const QString anfang = topic(QStringLiteral("command/"));
    if (!t.startsWith(anfang)) {
        return;
    }
    // The leading colons are needed: inside its own initializer the plain name would already mean
    // this variable.
    const QDateTime jetzt = ::jetzt();
    // The window opens with its first message, not on the full minute. A clock set back opens a
    // new one too, or the old count could block commands until the time catches up.
    if (!budgetSeit_.isValid() || budgetSeit_.secsTo(jetzt) >= 60 || budgetSeit_ > jetzt) {
        budgetSeit_ = jetzt;
        budget_ = 0;
        flutGemeldet_ = false;
    }
    // Counted before the other checks, so retained, oversized and unknown commands use up the
    // budget as well.
    if (++budget_ > kNachrichtenProMinute) {
        // A flood gets no answers either: they would only add to it.
        if (!flutGemeldet_) {
            flutGemeldet_ = true;
            diagnose(QStringLiteral("MQTT: more than %1 commands in a minute; the rest of this "
                                    "minute is dropped")
                         .arg(kNachrichtenProMinute));
        }
        return;
    }
    const QString name = t.mid(anfang.size());
    // The name comes from outside and may be long; 40 characters are enough to recognise it in the
    // log and the answer.
    const auto ignoriert = [&](const QString& grund) {
        diagnose(QStringLiteral("MQTT: command %1 ignored: %2").arg(name.left(40), grund));
        ausgang(name.left(40), QStringLiteral("ignored"), grund);
    };
    if (behalten) {
        // A retained command would run again at every connect: commands are
        // taken only as they are sent. An empty one is its removal.
        if (!text.isEmpty()) {
            ignoriert(QStringLiteral("a retained command is never carried out"));
        }
        return;
    }
    if (text.size() > kMaxBefehl) {
        ignoriert(QStringLiteral("payload too long"));
        return;
    }
    // Until the start-up has read the records the registry holds only their
    // defaults: a command would act on those and save them over the stored ones.
    if (!geladen_) {
        ausgang(name.left(40), QStringLiteral("not_sent"),
                QStringLiteral("the program is still starting; try again shortly"));
        return;
    }
    if (istAutobefehl(name)) {
        const QByteArray p = text.trimmed().toUpper();
        if (!p.isEmpty() && p != "PRESS") {
            ignoriert(QStringLiteral("expects PRESS or nothing"));
            return;
        }
        // No more often than the minute cycle would send to the car.
        const auto it = letzterBefehl_.find(name);
        // Each command has its own minute, so charge_now directly followed by stop_charging
        // passes. A last time in the future, after the clock was set back, does not block.
        if (it != letzterBefehl_.end() && it->second.secsTo(jetzt) < kBefehlAbstandSekunden &&
            it->second <= jetzt) {
            ausgang(name, QStringLiteral("refused"),
                    QStringLiteral("at most once a minute; try again later"));
            return;
        }
        // Noted before the command runs and whatever its outcome. A refused repeat returns above
        // and so does not prolong the wait.
        letzterBefehl_[name] = jetzt;
    } else if (name == QLatin1String("charge_limit")) {
        // Only a check here; fuehreAus() reads the number again and can rely on its range.
        if (!zahl(text, 0, 100)) {
            ignoriert(QStringLiteral("expects a whole number 0-100"));
            return;
        }
    } else if (name == QLatin1String("contact_mode")) {
        const QByteArray p = text.trimmed().toLower();
        if (p != "on" && p != "off" && p != "pause") {
            ignoriert(QStringLiteral("expects on, off or pause"));
            return;
        }
    } else if (name == QLatin1String("pause_hours")) {
        if (!zahl(text, 1, 999)) {
            ignoriert(QStringLiteral("expects a whole number 1-999"));
            return;
        }
    } else {
        ignoriert(QStringLiteral("unknown command"));
        return;
    }
    // The handler returns without the result; the outcome follows on the "result" topic when the
    // command is done.
    ohneWarten(fuehreAus(name, text.trimmed()));
}

// Takes its arguments by value: the coroutine goes on after beiNachricht() has returned, when
// references to its locals would dangle.
QCoro::Task<> HeimBruecke::fuehreAus(QString befehl, QByteArray text) {
    // The bridge can be destroyed while a command is awaited; this turns null then and is asked
    // before members are used again.
    QPointer<HeimBruecke> selbst(this);
    Befehlsausgang ergebnis{};
    if (befehl == QLatin1String("charge_now")) {
        auto t = lauf_.ladenSofort(QStringLiteral("MQTT: Sofort Laden"));
        ergebnis = co_await std::move(t);
    } else if (befehl == QLatin1String("stop_charging")) {
        auto t = lauf_.ladenStoppen(QStringLiteral("MQTT: Stopp"));
        ergebnis = co_await std::move(t);
    } else if (befehl == QLatin1String("climate_now")) {
        auto t = lauf_.klimaSofort();
        ergebnis = co_await std::move(t);
    } else if (befehl == QLatin1String("refresh")) {
        auto t = lauf_.aktualisieren(QStringLiteral("MQTT: Aktualisieren"));
        ergebnis = co_await std::move(t);
    } else if (befehl == QLatin1String("charge_limit")) {
        const int wert = text.toInt();
        // A copy, since presets() needs a changeable Config; it is only searched and its values
        // are not written back.
        Config c = *aktuellerStand().config;
        const auto felder = presets(c);
        const bool istPreset =
            std::any_of(felder.begin(), felder.end(), [wert](int* p) { return *p == wert; });
        // With presets 80 and 100 and the limit at 80, the value 100 just selects the other
        // preset, while 70 turns the selected 80 into 70 and sets the limit to 70.
        if (istPreset) {
            auto t = lauf_.ladebegrenzungWaehlen(wert);
            ergebnis = co_await std::move(t);
        } else {
            // As on the card: the selected preset takes the new value.
            const auto gewaehlt = std::find_if(felder.begin(), felder.end(),
                                               [&c](int* p) { return *p == c.ladebegrenzung; });
            // The current limit matches no preset, so there is none to take the value and the
            // command is refused.
            if (gewaehlt == felder.end()) {
                ergebnis = unerwartet(Befehlsgrund{Art::ungueltig});
            } else {
                // A position, not the pointer found: that one points into the local copy, while
                // the change is applied to the Config handed to the function.
                const auto index = std::distance(felder.begin(), gewaehlt);
                std::function<void(Config&)> aendern = [index, wert](Config& neu) {
                    *presets(neu)[size_t(index)] = wert;
                    neu.ladebegrenzung = wert;
                };
                auto t = lauf_.aendere<Config>(std::move(aendern));
                ergebnis = co_await std::move(t);
            }
        }
    } else if (befehl == QLatin1String("contact_mode")) {
        // beiNachricht() has let through only on, off and pause, so what is left here is pause.
        const DaciaKontaktMode modus = text.toLower() == "on"    ? DaciaKontaktMode::An
                                       : text.toLower() == "off" ? DaciaKontaktMode::Aus
                                                                 : DaciaKontaktMode::Stunden;
        auto t = lauf_.kontaktModusWaehlen(modus);
        ergebnis = co_await std::move(t);
    } else if (befehl == QLatin1String("pause_hours")) {
        auto t = lauf_.pauseDauerWaehlen(text.toInt());
        ergebnis = co_await std::move(t);
    }
    // The bridge ended during the wait: no connection is left to answer on, and touching a member
    // would be invalid.
    if (!selbst) {
        co_return;
    }
    if (ergebnis) {
        ausgang(befehl, QStringLiteral("accepted"), {});
    } else {
        ausgang(befehl, grundArt(ergebnis.error()), grundText(ergebnis.error()));
    }
    // A setting's command is no piece of the run's work: its change goes out now.
    veroeffentliche();
}
