// The home-automation link against a real broker (Debian's mosquitto with TLS
// and a password file) and a peer of another make (mosquitto_sub and
// mosquitto_pub): the retained state after a cycle against the cloud
// simulator, the commands and what became of them, Home Assistant's
// discovery, a broker that goes away, and connections that cannot be made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <chrono>
#include <set>

#include "cloudumgebung.h"
#include "core/json.h"
#include "heim/heimbruecke.h"
#include "mosquittoserver.h"
#include "szenarioumgebung.h"
#include "testwerkzeug.h"

using carsim::Endpoint;
using namespace std::chrono_literals;

namespace {

Json alsJson(const QByteArray& text) {
    return liesJson(std::string_view(text.constData(), size_t(text.size()))).value_or(Json());
}

class Heim : public CloudTest {
  protected:
    static void SetUpTestSuite() {
        try {
            broker = new MosquittoServer;
        } catch (const std::exception& e) {
            startFehler = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete broker;
        broker = nullptr;
    }

    void SetUp() override {
        CloudTest::SetUp();
        ASSERT_NE(broker, nullptr) << startFehler;
        globals::config->ladestartImmerAktiv = false;
    }
    void TearDown() override {
        bruecke.reset();
        lauf.reset();
        // Nothing of this test stays on the broker for the next.
        for (const auto& [topic, text] : broker->behalten(QStringLiteral("#"))) {
            broker->sende(topic, {}, true);
        }
        CloudTest::TearDown();
    }

    MqttEinstellungen einstellungen() const {
        MqttEinstellungen e;
        e.an = true;
        e.host = QStringLiteral("127.0.0.1");
        e.port = broker->port();
        e.tls = true;
        e.caDatei = broker->caDatei();
        e.benutzer = MosquittoServer::benutzer();
        e.passwort = MosquittoServer::passwort();
        return e;
    }

    // The program as it ships with the link beside it, as both modes start it.
    void starte(const MqttEinstellungen& e, bool verbindenMuss = true) {
        ASSERT_TRUE(e.speichere(dir.path()));
        szenario::Stumm stumm;
        szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
        lauf = std::make_unique<Programmlauf>(QStringLiteral("1.0.0"), dir.path());
        bruecke = std::make_unique<HeimBruecke>(*lauf, dir.path());
        bruecke->verbindung().setzePausen(100ms, 1s);
        warte(lauf->starte());
        if (verbindenMuss) {
            ASSERT_TRUE(verbunden(10s));
        }
    }
    bool verbunden(std::chrono::milliseconds grenze) {
        return laufeBisDass([this] { return bruecke->verbindung().istVerbunden(); }, grenze);
    }
    // A cycle of the program's own scheduler, and the event loop until it rests.
    void zyklus() {
        szenario::Stumm stumm;
        ASSERT_EQ(szenario::laufeBis(uhr(), *lauf, szenario::naechsteMinute(uhr().jetzt())), 0);
        laufeBisDass([] { return false; }, 300ms);  // what went out reaches the broker
    }
    // The command's outcome as published; null when none came.
    Json gib(MosquittoServer::Mitleser& mit, const char* befehl, const QByteArray& text) {
        const size_t vorher = mit.auf(QStringLiteral("kelvaro/result")).size();
        broker->sende(QStringLiteral("kelvaro/command/") + QLatin1String(befehl), text);
        laufeBisDass(
            [&] {
                return mit.auf(QStringLiteral("kelvaro/result")).size() > vorher && lauf->ruht() &&
                       laufendeAufgabenVorDemEnde() == 0;
            },
            20s);
        const auto alle = mit.auf(QStringLiteral("kelvaro/result"));
        return alle.size() > vorher ? alsJson(alle[vorher]) : Json();
    }

    static inline MosquittoServer* broker = nullptr;
    static inline std::string startFehler;
    std::unique_ptr<Programmlauf> lauf;
    std::unique_ptr<HeimBruecke> bruecke;
};

// After a cycle the broker holds the simulator's values, each on its topic
// and all in the one document; a quiet cycle sends none of them again.
TEST_F(Heim, ZustandNachEinemZyklusIstDerDesAutos) {
    sim->car().setLevel(64);
    sim->car().setMileage(23456);
    starte(einstellungen());
    zyklus();
    const auto wagen = sim->car().report();
    const auto b = broker->behalten(QStringLiteral("kelvaro/#"));
    const auto wert = [&](const char* name) {
        const auto it = b.find(QStringLiteral("kelvaro/") + QLatin1String(name));
        return it == b.end() ? QByteArray("(none)") : it->second;
    };
    EXPECT_EQ(wert("status"), "online");
    EXPECT_EQ(wert("battery_level"), QByteArray::number(wagen.batteryLevel));
    EXPECT_EQ(wert("range"), QByteArray::number(wagen.batteryAutonomy));
    EXPECT_EQ(wert("odometer"), "23456");
    EXPECT_EQ(wert("plugged"), "ON");
    EXPECT_EQ(wert("charging"), wagen.charging ? "ON" : "OFF");
    EXPECT_EQ(wert("charge_limit"), "80");
    EXPECT_EQ(wert("contact_mode"), "on");
    EXPECT_EQ(wert("programme"), "none");
    EXPECT_TRUE(
        QDateTime::fromString(QString::fromUtf8(wert("last_contact")), Qt::ISODate).isValid())
        << wert("last_contact").toStdString();
    const Json ort = alsJson(wert("position"));
    EXPECT_DOUBLE_EQ(ort.value("latitude", 0.0), wagen.latitude);
    EXPECT_DOUBLE_EQ(ort.value("longitude", 0.0), wagen.longitude);

    const Json alles = alsJson(wert("state"));
    EXPECT_EQ(alles.value("battery_level", -1), wagen.batteryLevel);
    EXPECT_EQ(alles.value("odometer", -1), 23456);
    EXPECT_EQ(alles.value("plugged", false), true);
    EXPECT_EQ(alles["position"], ort);

    MosquittoServer::Mitleser mit(*broker, QStringLiteral("kelvaro/#"));
    const size_t vorher = mit.auf(QStringLiteral("kelvaro/battery_level")).size();
    zyklus();
    EXPECT_EQ(mit.auf(QStringLiteral("kelvaro/battery_level")).size(), vorher);
}

// A value never received is no value on the broker: its topic stays empty,
// its member of the document null.
TEST_F(Heim, NieEmpfangenesBleibtUnbekannt) {
    for (const Endpoint e : {Endpoint::Battery, Endpoint::Cockpit, Endpoint::Location}) {
        sim->inject(e, carsim::Fault::serverError());
    }
    starte(einstellungen());
    laufeBisDass([] { return false; }, 300ms);
    const auto b = broker->behalten(QStringLiteral("kelvaro/#"));
    for (const char* name : {"battery_level", "range", "plugged", "odometer", "position",
                             "last_contact", "time_to_full"}) {
        EXPECT_EQ(b.count(QStringLiteral("kelvaro/") + QLatin1String(name)), 0u) << name;
    }
    const Json alles = alsJson(b.at(QStringLiteral("kelvaro/state")));
    EXPECT_TRUE(alles.at("battery_level").is_null());
    EXPECT_TRUE(alles.at("position").is_null());
    EXPECT_EQ(alles.at("contact_mode"), "on");
}

// Each command goes through the program run to the car (or into the
// settings) and its outcome is published.
TEST_F(Heim, BefehleErreichenDasAutoMitAusgang) {
    starte(einstellungen());
    MosquittoServer::Mitleser mit(*broker, QStringLiteral("kelvaro/#"));
    const auto& journal = sim->journal();

    sim->car().stopCharging();
    int vorher = journal.count(Endpoint::ChargeCommand);
    EXPECT_EQ(gib(mit, "charge_now", "PRESS").value("outcome", ""), "accepted");
    EXPECT_EQ(journal.count(Endpoint::ChargeCommand), vorher + 1);

    sim->car().startCharging();
    vorher = journal.count(Endpoint::ChargeCommand);
    EXPECT_EQ(gib(mit, "stop_charging", "").value("outcome", ""), "accepted");
    EXPECT_EQ(journal.count(Endpoint::ChargeCommand), vorher + 1);

    vorher = journal.count(Endpoint::HvacCommand);
    EXPECT_EQ(gib(mit, "climate_now", "PRESS").value("outcome", ""), "accepted");
    EXPECT_EQ(journal.count(Endpoint::HvacCommand), vorher + 1);

    vorher = journal.count(Endpoint::Battery);
    EXPECT_EQ(gib(mit, "refresh", "PRESS").value("outcome", ""), "accepted");
    EXPECT_GT(journal.count(Endpoint::Battery), vorher);

    // A preset is chosen; another number becomes the chosen preset's value.
    EXPECT_EQ(gib(mit, "charge_limit", "90").value("outcome", ""), "accepted");
    EXPECT_EQ(globals::config->ladebegrenzung, 90);
    EXPECT_EQ(gib(mit, "charge_limit", "88").value("outcome", ""), "accepted");
    EXPECT_EQ(globals::config->ladebegrenzung, 88);
    EXPECT_EQ(globals::config->ladebegrenzungB3, 88);
    EXPECT_EQ(mit.warteAuf(QStringLiteral("kelvaro/charge_limit"), "88"), "88");

    EXPECT_EQ(gib(mit, "pause_hours", "5").value("outcome", ""), "accepted");
    EXPECT_EQ(gib(mit, "contact_mode", "pause").value("outcome", ""), "accepted");
    EXPECT_EQ(globals::config->daciaKontaktMode, DaciaKontaktMode::Stunden);
    EXPECT_EQ(globals::config->daciaAbfrageAusBis, uhr().jetzt().addSecs(5 * 3600));
    // Paused: a command to the car says why it went nowhere.
    const Json ausgang = gib(mit, "climate_now", "PRESS");
    EXPECT_NE(ausgang.value("outcome", ""), "accepted");
    EXPECT_EQ(gib(mit, "contact_mode", "on").value("outcome", ""), "accepted");
    EXPECT_EQ(globals::config->daciaKontaktMode, DaciaKontaktMode::An);
}

// Malformed and out-of-range payloads: ignored with an outcome and a log
// line, nothing to the car, no setting changed. A burst of one car command
// reaches the car once.
TEST_F(Heim, UnsinnUndFlutErreichenDasAutoNicht) {
    starte(einstellungen());
    MosquittoServer::Mitleser mit(*broker, QStringLiteral("kelvaro/#"));
    const Config vorher = *globals::config;
    const int autoVorher = int(sim->journal().all().size());
    const struct {
        const char* befehl;
        QByteArray text;
    } faelle[] = {
        {"charge_limit", "abc"},  {"charge_limit", "101"}, {"charge_limit", "-5"},
        {"charge_limit", "80.5"}, {"charge_limit", ""},    {"contact_mode", "maybe"},
        {"pause_hours", "0"},     {"charge_now", "GO"},    {"climate_now", QByteArray(200, 'x')},
        {"selfdestruct", "1"},
    };
    for (const auto& f : faelle) {
        Mitschnitt log;
        const Json a = gib(mit, f.befehl, f.text);
        const QByteArray text = log.ende();
        EXPECT_EQ(a.value("outcome", ""), "ignored") << f.befehl << ' ' << f.text.left(20).data();
        EXPECT_FALSE(a.value("reason", "").empty());
        EXPECT_TRUE(text.contains("MQTT: command ")) << text.toStdString();
    }
    // A retained command would come again with every connect: never carried out.
    MqttEinstellungen aus = einstellungen();
    aus.an = false;
    ASSERT_EQ(bruecke->uebernehme(aus), std::nullopt);
    broker->sende(QStringLiteral("kelvaro/command/charge_limit"), "90", true);
    ASSERT_EQ(bruecke->uebernehme(einstellungen()), std::nullopt);
    ASSERT_TRUE(verbunden(10s));
    EXPECT_EQ(
        mit.warteAuf(QStringLiteral("kelvaro/result"), "retained"),
        R"({"command":"charge_limit","outcome":"ignored","reason":"a retained command is never carried out"})");
    broker->sende(QStringLiteral("kelvaro/command/charge_limit"), {}, true);
    EXPECT_EQ(*globals::config, vorher);
    EXPECT_EQ(int(sim->journal().all().size()), autoVorher);

    sim->car().stopCharging();
    const int ladenVorher = sim->journal().count(Endpoint::ChargeCommand);
    for (int i = 0; i < 3; ++i) {
        broker->sende(QStringLiteral("kelvaro/command/charge_now"), "PRESS");
    }
    laufeBisDass(
        [&] { return mit.auf(QStringLiteral("kelvaro/result")).size() >= std::size(faelle) + 5; },
        20s);
    laufeBisDass([&] { return lauf->ruht() && laufendeAufgabenVorDemEnde() == 0; }, 20s);
    EXPECT_EQ(sim->journal().count(Endpoint::ChargeCommand), ladenVorher + 1);
}

// A command that comes before the start-up has read the records would find
// only their defaults in the registry and save those over the stored ones:
// it is turned away with its outcome, and the store keeps the programme and
// the limit.
TEST_F(Heim, BefehlVorDemStartLaesstDieAufzeichnungen) {
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.ladeProgrammArt = LadeProgrammArt::Beginnen_am;
    k.ladenDatumZeit = uhr().jetzt().addSecs(3600);
    globals::config->ladebegrenzungB1 = 70;
    globals::config->ladebegrenzung = 70;
    ASSERT_TRUE(einstellungen().speichere(dir.path()));
    {
        szenario::Stumm stumm;
        szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
    }
    // As in a process that has just started: the registry holds defaults.
    globals::config.reset();
    globals::ladeKlimaKonfig.reset();
    lauf = std::make_unique<Programmlauf>(QStringLiteral("1.0.0"), dir.path());
    bruecke = std::make_unique<HeimBruecke>(*lauf, dir.path());
    bruecke->verbindung().setzePausen(100ms, 1s);
    ASSERT_TRUE(verbunden(10s));
    MosquittoServer::Mitleser mit(*broker, QStringLiteral("kelvaro/#"));
    for (const auto& [befehl, text] :
         {std::pair{"climate_now", "PRESS"}, std::pair{"charge_limit", "90"}}) {
        const Json a = gib(mit, befehl, text);
        EXPECT_EQ(a.value("outcome", ""), "not_sent") << befehl;
    }
    EXPECT_EQ(sim->journal().count(Endpoint::HvacCommand), 0);

    warte(lauf->starte());
    EXPECT_EQ(globals::ladeKlimaKonfig->ladeProgrammArt, LadeProgrammArt::Beginnen_am);
    EXPECT_FALSE(globals::ladeKlimaKonfig->klimaSofortStarten);
    EXPECT_EQ(globals::config->ladebegrenzung, 70);
    // Once started, the same command is taken.
    EXPECT_EQ(gib(mit, "charge_limit", "90").value("outcome", ""), "accepted");
}

// The keys Home Assistant's MQTT discovery documents per component: those
// every entity takes, and each component's own; the ones it requires.
struct Schema {
    std::set<std::string> erlaubt;
    std::set<std::string> noetig;
};

const std::set<std::string> kAlle{"name",
                                  "unique_id",
                                  "object_id",
                                  "device",
                                  "availability_topic",
                                  "payload_available",
                                  "payload_not_available",
                                  "availability",
                                  "availability_mode",
                                  "entity_category",
                                  "icon",
                                  "enabled_by_default",
                                  "json_attributes_topic",
                                  "json_attributes_template",
                                  "qos",
                                  "encoding"};

std::map<std::string, Schema> schemata() {
    return {
        {"sensor",
         {{"state_topic", "device_class", "unit_of_measurement", "state_class", "value_template",
           "expire_after", "force_update", "suggested_display_precision"},
          {"state_topic"}}},
        {"binary_sensor",
         {{"state_topic", "device_class", "payload_on", "payload_off", "value_template",
           "expire_after", "force_update", "off_delay"},
          {"state_topic"}}},
        {"number",
         {{"command_topic", "state_topic", "min", "max", "step", "mode", "unit_of_measurement",
           "device_class", "command_template", "value_template", "optimistic", "retain"},
          {"command_topic"}}},
        {"button",
         {{"command_topic", "payload_press", "device_class", "command_template", "retain"},
          {"command_topic"}}},
        {"select",
         {{"command_topic", "state_topic", "options", "command_template", "value_template",
           "optimistic", "retain"},
          {"command_topic", "options"}}},
        {"device_tracker",
         {{"state_topic", "source_type", "payload_home", "payload_not_home", "payload_reset",
           "value_template"},
          {}}},
    };
}

const std::set<std::string> kGeraet{
    "identifiers",      "connections", "name",       "manufacturer",   "model",
    "serial_number",    "sw_version",  "hw_version", "suggested_area", "via_device",
    "configuration_url"};

// Every config's keys are in Home Assistant's schema of its component, the
// device names the car, every entity follows the availability topic, and
// switching discovery off takes the configs off the broker. The settings
// file is the owner's alone.
TEST_F(Heim, HomeAssistantFindetDasAutoUndVergisstEs) {
    globals::daciaAnmeldedaten->vin = QStringLiteral("UU1DBG00012345678");
    starte(einstellungen());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(MqttEinstellungen::dateiPfad(dir.path())).constData(), &st),
              0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    laufeBisDass([] { return false; }, 300ms);
    const auto b = broker->behalten(QStringLiteral("homeassistant/#"));
    const auto schema = schemata();
    std::map<std::string, int> komponenten;
    std::set<std::string> ids;
    for (const auto& [topic, text] : b) {
        SCOPED_TRACE(topic.toStdString());
        const QStringList teile = topic.split(QLatin1Char('/'));
        ASSERT_EQ(teile.size(), 5);
        EXPECT_EQ(teile[4], QStringLiteral("config"));
        const std::string k = teile[1].toStdString();
        ASSERT_TRUE(schema.count(k)) << k;
        ++komponenten[k];
        const Json j = alsJson(text);
        ASSERT_TRUE(j.is_object());
        for (const auto& [schluessel, wert] : j.items()) {
            EXPECT_TRUE(kAlle.count(schluessel) || schema.at(k).erlaubt.count(schluessel))
                << schluessel;
        }
        for (const std::string& n : schema.at(k).noetig) {
            EXPECT_TRUE(j.contains(n)) << n;
        }
        for (const char* n : {"name", "unique_id", "device", "availability_topic"}) {
            EXPECT_TRUE(j.contains(n)) << n;
        }
        EXPECT_TRUE(ids.insert(j.value("unique_id", "")).second);
        EXPECT_EQ(j.value("availability_topic", ""), "kelvaro/status");
        for (const auto& [schluessel, wert] : j.at("device").items()) {
            EXPECT_TRUE(kGeraet.count(schluessel)) << schluessel;
        }
        EXPECT_EQ(j["device"]["identifiers"][0], "kelvaro_UU1DBG00012345678");
        EXPECT_EQ(j["device"]["manufacturer"], "Dacia");
        EXPECT_TRUE(j["device"].contains("model"));
        for (const char* thema : {"state_topic", "command_topic", "json_attributes_topic"}) {
            if (j.contains(thema)) {
                EXPECT_EQ(j.value(thema, "").rfind("kelvaro/", 0), 0u) << thema;
            }
        }
    }
    EXPECT_EQ(komponenten, (std::map<std::string, int>{{"binary_sensor", 3},
                                                       {"button", 4},
                                                       {"device_tracker", 1},
                                                       {"number", 1},
                                                       {"select", 1},
                                                       {"sensor", 9}}));
    // The battery as Home Assistant wants it shown.
    const Json akku = alsJson(b.at(
        QStringLiteral("homeassistant/sensor/kelvaro_UU1DBG00012345678/battery_level/config")));
    EXPECT_EQ(akku.value("device_class", ""), "battery");
    EXPECT_EQ(akku.value("unit_of_measurement", ""), "%");

    MqttEinstellungen aus = einstellungen();
    aus.haErkennung = false;
    EXPECT_EQ(bruecke->uebernehme(aus), std::nullopt);
    ASSERT_TRUE(verbunden(10s));
    laufeBisDass([] { return false; }, 300ms);
    EXPECT_TRUE(broker->behalten(QStringLiteral("homeassistant/#")).empty());
    EXPECT_EQ(
        broker->behalten(QStringLiteral("kelvaro/status")).at(QStringLiteral("kelvaro/status")),
        "online");
}

// A connection lost without a goodbye: the broker sends the will
// ("offline"), the link is back within its bound. A broker that restarts
// without its memory gets the whole retained state again.
TEST_F(Heim, NachAusfallZurueckMitZustand) {
    starte(einstellungen());
    const auto grenze = bruecke->verbindung().hoechstePause() + 5s;
    {
        MosquittoServer::Mitleser mit(*broker, QStringLiteral("kelvaro/#"));
        bruecke->verbindung().trenneHart();
        EXPECT_EQ(mit.warteAuf(QStringLiteral("kelvaro/status"), "offline"), "offline");
        ASSERT_TRUE(verbunden(std::chrono::duration_cast<std::chrono::milliseconds>(grenze)));
        const auto status = mit.auf(QStringLiteral("kelvaro/status"));
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(mit.warteAuf(QStringLiteral("kelvaro/status"), "online", 5000), "online");
    }

    Mitschnitt log;
    broker->stoppe();
    laufeBisDass([this] { return !bruecke->verbindung().istVerbunden(); }, 10s);
    laufeBisDass([] { return false; }, 500ms);
    broker->starte();
    const bool zurueck = verbunden(std::chrono::duration_cast<std::chrono::milliseconds>(grenze));
    laufeBisDass([] { return false; }, 500ms);
    const QByteArray text = log.ende();
    ASSERT_TRUE(zurueck);
    EXPECT_TRUE(text.contains("MQTT: no connection to 127.0.0.1")) << text.toStdString();
    const auto b = broker->behalten(QStringLiteral("kelvaro/#"));
    EXPECT_EQ(b.count(QStringLiteral("kelvaro/battery_level")), 1u);
    EXPECT_EQ(b.count(QStringLiteral("kelvaro/state")), 1u);
    EXPECT_EQ(b.at(QStringLiteral("kelvaro/status")), "online");
}

// Wrong password, a certificate nobody here trusts, nobody listening: one
// clear line each, the kind of failure the window words for the user, the
// program runs on, and no output shows the password.
TEST_F(Heim, VerbindungsfehlerKlarOhnePasswort) {
    using Art = MqttGrund::Art;
    struct Fall {
        const char* name;
        std::function<void(MqttEinstellungen&)> aendern;
        const char* zeile;
        Art art;
    };
    const quint16 frei = freierPort();
    const Fall faelle[] = {
        {"password",
         [](MqttEinstellungen& e) { e.passwort = QStringLiteral("Kv-Mqtt-Geheim-falsch"); },
         "not authori", Art::zugangAbgelehnt},
        {"fremde CA", [](MqttEinstellungen& e) { e.caDatei = broker->fremdeCaDatei(); },
         "certificate verify failed", Art::tls},
        {"niemand", [frei](MqttEinstellungen& e) { e.port = frei; }, "refused", Art::verweigert},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        MqttEinstellungen e = einstellungen();
        f.aendern(e);
        Mitschnitt log;
        starte(e, false);
        laufeBisDass([this] { return !bruecke->lagetext().isEmpty(); }, 10s);
        laufeBisDass([] { return false; }, 300ms);
        EXPECT_FALSE(bruecke->verbindung().istVerbunden());
        EXPECT_EQ(bruecke->lage(), HeimBruecke::Lage::verbindet);
        ASSERT_TRUE(bruecke->lagegrund());
        EXPECT_EQ(bruecke->lagegrund()->art, f.art) << bruecke->lagetext().toStdString();
        bruecke.reset();
        lauf.reset();
        const QByteArray text = log.ende();
        EXPECT_TRUE(text.contains("MQTT: no connection to 127.0.0.1")) << text.toStdString();
        EXPECT_TRUE(text.contains(f.zeile)) << text.toStdString();
        EXPECT_FALSE(text.contains("Kv-Mqtt-Geheim")) << "password in the output";
    }
}

}  // namespace
