/*
 * Checks how the records are written to JSON and read back, along with the date-time texts they
 * use, the statistics update during a charge and the end of a contact pause. Most readers answer a
 * document they cannot use with the whole default record, while HvacStatus throws LeseFehler. The
 * tests therefore put a value that differs from the default into a record, spoil one key with ohne
 * or mit, and look whether that value survived. Dates that default to the present follow the
 * fixture's clock.
 */
#include <gtest/gtest.h>

#include "control/ladezeit.h"
#include "core/datumzeit.h"
#include "testumgebung.h"

namespace {

// Drops one key from a document, or replaces its value.
Json ohne(Json j, const std::string& key) {
    // j is a copy, so the caller's document stays whole and calls can be nested to drop several
    // keys.
    j.erase(key);
    return j;
}
// A key that is not there yet is added, as the gpsDirection cases further down need.
Json mit(Json j, const std::string& key, Json wert) {
    j[key] = std::move(wert);
    return j;
}

class Records : public KelvaroTest {};

TEST_F(Records, IsoTextHasMillisecondsAndNoZone) {
    // 42 milliseconds must come out as .042, padded to three digits. The display formats below
    // drop the milliseconds.
    const QDateTime t(QDate(2024, 5, 1), QTime(7, 30, 5, 42));
    EXPECT_EQ(datumzeit::iso(t), "2024-05-01T07:30:05.042");
    EXPECT_EQ(datumzeit::format(t, datumzeit::datum), "01.05.2024 07:30");
    EXPECT_EQ(datumzeit::format(t, datumzeit::uhrzeit), "07:30");
    EXPECT_EQ(datumzeit::format(t, datumzeit::logZeile), "01.05 07:30");
    EXPECT_EQ(datumzeit::format(t, datumzeit::logSekunden), "01.05 07:30:05");
}

TEST_F(Records, ParsesTheIsoFormsOfRecordsAndApi) {
    // Also the expected value for the text with six decimals: .123456 is cut to 123 milliseconds.
    const QDateTime lokal(QDate(2024, 5, 1), QTime(7, 30, 5, 123));
    struct Fall {
        const char* text;
        QDateTime erwartet;
    };
    // The Z form and the +02:00 form name the same instant, 09:30:05 less two hours being 07:30:05
    // UTC. Converting the expectation to local time keeps the test independent of the machine's
    // time zone.
    const QDateTime utc(QDate(2024, 5, 1), QTime(7, 30, 5), Qt::UTC);
    const Fall faelle[] = {
        {"2024-05-01T07:30:05.123", lokal},
        {"2024-05-01T07:30:05.123456", lokal},
        {"2024-05-01 07:30:05.123", lokal},
        {"2024-05-01T07:30:05Z", utc.toLocalTime()},
        {"2024-05-01T09:30:05+02:00", utc.toLocalTime()},
        {"2024-05-01T07:30", QDateTime(QDate(2024, 5, 1), QTime(7, 30))},
        {"2024-05-01", QDateTime(QDate(2024, 5, 1), QTime(0, 0))},
    };
    for (const Fall& f : faelle) {
        const auto z = datumzeit::parseIso(QString::fromLatin1(f.text));
        ASSERT_TRUE(z.has_value()) << f.text;
        EXPECT_EQ(*z, f.erwartet) << f.text;
        // QDateTime compares instants, so a result left in UTC would pass the equality above; the
        // local form needs its own check.
        EXPECT_EQ(z->timeSpec(), Qt::LocalTime) << f.text;
    }
    // Besides plain words this covers values out of range (month 13, 30 February, hour 25) and a
    // stray letter after the decimals. Each must give an empty optional, not an invalid date.
    for (const char* falsch : {"", "gestern", "2024-13-01T00:00:00", "2024-02-30",
                               "2024-05-01T25:00", "2024-05-01T07:30:05.1x"}) {
        EXPECT_FALSE(datumzeit::parseIso(QString::fromLatin1(falsch)).has_value()) << falsch;
    }
}

// Every record: a document written by toJson reads back to the same record.
TEST_F(Records, RoundTrips) {
    // The fields set here differ from the defaults. With create() alone the comparison would also
    // pass if the reader refused the document and returned the default record.
    Config c = Config::create();
    c.ladebegrenzung = 85;
    // A whole-numbered real has to be written as 15.0: the reader refuses an integer for this key
    // and would return the defaults.
    c.durchschnittsVerbrauch = 15.0;
    c.daciaKontaktMode = DaciaKontaktMode::Stunden;
    EXPECT_EQ(Config::fromJson(c.toJson()), c);

    LadeKlimaKonfig k = LadeKlimaKonfig::create();
    k.ladeProgrammArt = LadeProgrammArt::Beenden80_am;
    k.klimaProgramm = KlimaProgramm::Beginnen_am;
    // The same holds here: written as 1 instead of 1.0, this value would make the whole record
    // unreadable.
    k.letzterChargingStatus = 1.0;
    k.externErlaubt = true;
    EXPECT_EQ(LadeKlimaKonfig::fromJson(k.toJson()), k);

    Arbeitsdaten a = Arbeitsdaten::create();
    a.befehlLadenSart = 2;
    a.plugin3Fehler = true;
    a.naechsteDaciaAbfrage = start().addSecs(600);
    EXPECT_EQ(Arbeitsdaten::fromJson(a.toJson()), a);

    // Tried with an empty installation first and with a filled one after it; both must survive the
    // trip.
    LokaleDaten l{start(), QStringLiteral("10.03 12:00 Zeile"), QString()};
    EXPECT_EQ(LokaleDaten::fromJson(l.toJson()), l);
    l.installation = QStringLiteral("4f1c2a9e-0000-4000-8000-000000000001");
    EXPECT_EQ(LokaleDaten::fromJson(l.toJson()), l);

    DaciaAnmeldedaten d = DaciaAnmeldedaten::create();
    d.vin = QStringLiteral("VF1AG000X12345678");
    d.loginServerAktuell = 2;
    EXPECT_EQ(DaciaAnmeldedaten::fromJson(d.toJson()), d);
    // The member vin is stored under the key fin. Renaming the key would make existing documents
    // unreadable, since the reader requires it.
    EXPECT_EQ(d.toJson()["fin"], "VF1AG000X12345678");

    const BatteryStatus b{start(), 55, 120, 1, 1.0, 90};
    EXPECT_EQ(BatteryStatus::fromJson(b.toJson()), b);
    EXPECT_EQ(Cockpit::fromJson(Cockpit{12345}.toJson()).totalMileage, 12345);
    const Location loc{7.5, 48.25, start()};
    EXPECT_EQ(Location::fromJson(loc.toJson()), loc);
    const HvacStatus h{QStringLiteral("on"), start()};
    EXPECT_EQ(HvacStatus::fromJson(h.toJson()), h);

    Statistik s = Statistik::create();
    // create() already brings one row, so the list that makes the trip has two.
    s.fahrtListe.push_back(Fahrt{start(), 12000, 50, 5.36, 4.288});
    s.isLoading = true;
    EXPECT_EQ(Statistik::fromJson(s.toJson()), s);

    ConfigProxyServer p = ConfigProxyServer::create();
    p.proxyBenutzen = true;
    EXPECT_EQ(ConfigProxyServer::fromJson(p.toJson()), p);
    // The installation's own connection string: kept locally without name and
    // password, never in the server's form.
    p.verbindungsString =
        QStringLiteral("mongodb+srv://ich:p@ss@cluster0.example.net/?retryWrites=true");
    // The password part contains an @ of its own. Cutting at the first @ would leave the rest of
    // the password in the stored text, so the cut has to come at the last one before the host.
    const ConfigProxyServer gelesen = ConfigProxyServer::fromJson(p.toJson());
    EXPECT_EQ(gelesen.verbindungsString, "mongodb+srv://cluster0.example.net/?retryWrites=true");
    EXPECT_FALSE(p.toServerJson().contains("verbindungsString"));
    // The server's form lacks the key, and reading it gives an empty string.
    EXPECT_EQ(ConfigProxyServer::fromJson(p.toServerJson()).verbindungsString, QString());

    // A leading blank and a line break inside an entry must come back unchanged.
    Logging log{{QStringLiteral(" beginnt mit Blank"), QStringLiteral("zwei\nZeilen")}};
    EXPECT_EQ(Logging::fromJson(log.toJson()), log);
}

TEST_F(Records, WritesKeysInOrderAndRealsWithFraction) {
    const std::string text = Config::create().toJson().dump();
    // rfind with position 0 only matches at the start of the text, so this tests the prefix and
    // with it the order of the first keys.
    EXPECT_EQ(text.rfind("{\"id\":1,\"ladebegrenzung\":80,\"ladebegrenzungB1\":80,", 0), 0u)
        << text;
    EXPECT_NE(text.find("\"durchschnittsVerbrauch\":14.5,\"klimastert100Prozent\":false"),
              std::string::npos);
    // The closing brace in the pattern pins beendenXAm as the last key. The enumeration is written
    // with its type name in front, the form the reader insists on.
    EXPECT_NE(text.find("\"daciaKontaktMode\":\"DaciaKontaktMode.An\",\"beendenXAm\":80}"),
              std::string::npos);

    BatteryStatus b = BatteryStatus::create();
    // Among all the plain zeros only chargingStatus keeps its fraction: its reader refuses an
    // integer 0.
    b.chargingStatus = 0.0;
    const std::string batterie = b.toJson().dump();
    EXPECT_NE(batterie.find("\"batteryLevel\":0,\"batteryTemperature\":0,\"batteryAutonomy\":0,"
                            "\"batteryCapacity\":0,\"batteryAvailableEnergy\":0,\"plugStatus\":0,"
                            "\"chargingStatus\":0.0,\"chargingRemainingTime\":0}"),
              std::string::npos)
        << batterie;

    // Both members are true, yet both keys are written as false, so Extern cannot make the round
    // trip the records above do.
    Extern e{true, true};
    EXPECT_EQ(e.toJson().dump(), R"({"id":1,"ladenStart":false,"ladenStop":false})");
    EXPECT_EQ(Location::create().toJson()["gpsDirection"], "-");
}

// Optional keys take their documented value, a fresh record has its own.
TEST_F(Records, MissingOptionalKeys) {
    const Json c = Config::create().toJson();
    // Two of these fallbacks differ from a fresh record: an absent statistikEintraege reads as 5
    // where create() sets 20, and an absent daciaAbfrageEin as true where create() sets false.
    // Falling back to create() would therefore change how such documents are read.
    const Config gelesen = Config::fromJson(
        ohne(ohne(ohne(ohne(c, "statistikEintraege"), "daciaAbfrageAusStd"), "beendenXAm"),
             "daciaAbfrageEin"));
    EXPECT_EQ(gelesen.statistikEintraege, 5);
    EXPECT_EQ(gelesen.daciaAbfrageAusStd, 3);
    EXPECT_EQ(gelesen.beendenXAm, 80);
    EXPECT_TRUE(gelesen.daciaAbfrageEin);
    EXPECT_EQ(Config::create().statistikEintraege, 20);
    EXPECT_FALSE(Config::create().daciaAbfrageEin);

    Config alt = Config::create();
    // Three days back, and the clock then moves on by 90 seconds, so the result can only match
    // jetzt() if the absent key takes the time of reading, not the old value or the time of the
    // start.
    alt.daciaAbfrageAusBis = start().addDays(-3);
    uhr().vorstellen(90);
    EXPECT_EQ(Config::fromJson(ohne(alt.toJson(), "daciaAbfrageAusBis")).daciaAbfrageAusBis,
              jetzt());
    EXPECT_EQ(Config::fromJson(ohne(alt.toJson(), "sprache")).sprache, "de");
    EXPECT_FALSE(Config::fromJson(ohne(alt.toJson(), "app100PAbschaltung")).app100PAbschaltung);

    LadeKlimaKonfig k = LadeKlimaKonfig::create();
    // Set to true so that a false afterwards comes from the missing key. stop stays in the
    // document and shows that the rest was read and not replaced by the defaults.
    k.changeToken = k.externErlaubt = k.buttonHoleAutoDaten = true;
    k.stop = true;
    const auto ohneDrei = LadeKlimaKonfig::fromJson(
        ohne(ohne(ohne(k.toJson(), "changeToken"), "externErlaubt"), "buttonHoleAutoDaten"));
    EXPECT_FALSE(ohneDrei.changeToken || ohneDrei.externErlaubt || ohneDrei.buttonHoleAutoDaten);
    EXPECT_TRUE(ohneDrei.stop);

    Arbeitsdaten a = Arbeitsdaten::create();
    a.plugin3Fehler = true;
    // Serves as the witness that the other keys were still read when plugin3Fehler is missing.
    a.befehlKlimaStart = 2;
    const auto ohnePlugin = Arbeitsdaten::fromJson(ohne(a.toJson(), "plugin3Fehler"));
    EXPECT_FALSE(ohnePlugin.plugin3Fehler);
    EXPECT_EQ(ohnePlugin.befehlKlimaStart, 2);
    EXPECT_EQ(Arbeitsdaten::fromJson(ohne(a.toJson(), "naechsteDaciaAbfrage")).naechsteDaciaAbfrage,
              jetzt());

    DaciaAnmeldedaten d = DaciaAnmeldedaten::create();
    d.tokenModeAktuell = 3;
    d.loginServerAuswahl = 2;
    // A null loginServerAuswahl reads as 0 and a missing tokenModeAktuell as 1, in place of the 2
    // and 3 set above.
    const auto ohneModus = DaciaAnmeldedaten::fromJson(
        mit(ohne(d.toJson(), "tokenModeAktuell"), "loginServerAuswahl", nullptr));
    EXPECT_EQ(ohneModus.tokenModeAktuell, 1);
    EXPECT_EQ(ohneModus.loginServerAuswahl, 0);

    ConfigProxyServer p = ConfigProxyServer::create();
    p.deleteServerLog = true;
    p.dbUserName = QStringLiteral("kunde7");
    const auto ohneLog = ConfigProxyServer::fromJson(ohne(p.toJson(), "deleteServerLog"));
    EXPECT_FALSE(ohneLog.deleteServerLog);
    EXPECT_EQ(ohneLog.dbUserName, "kunde7");

    // Not even id is required, as the second document shows: a missing command reads as false
    // while the one present is kept.
    EXPECT_EQ(Extern::fromJson(Json{{"id", 1}}), (Extern{false, false}));
    EXPECT_EQ(Extern::fromJson(Json{{"ladenStart", true}}), (Extern{true, false}));
}

// A document with a missing required key, a wrong type, a bad date-time or an
// unknown enumeration text yields the whole default record.
TEST_F(Records, UnusableDocumentsYieldDefaults) {
    // 90 and 7 stand against the defaults 80 and 10, so a single surviving key would show that
    // only part of the record was reset.
    Config c = Config::create();
    c.ladebegrenzung = 90;
    c.zyklus = 7;
    const Json cj = c.toJson();
    // Number types are strict both ways: 10.0 is refused for the integer zyklus, and 14 for the
    // real durchschnittsVerbrauch. Enumeration texts must match exactly, including upper and lower
    // case, and the text "true" is no boolean.
    const Json konfigFaelle[] = {
        mit(cj, "zyklus", 10.0),
        mit(cj, "durchschnittsVerbrauch", 14),
        ohne(cj, "logGenau"),
        mit(cj, "logGenau", "true"),
        mit(cj, "daciaKontaktMode", "DaciaKontaktMode.an"),
        mit(cj, "daciaKontaktMode", "DaciaKontaktMode.Ein"),
        mit(cj, "daciaAbfrageAusBis", "morgen"),
        mit(cj, "sprache", 7),
        mit(cj, "ladebegrenzung", 1e12),
        mit(cj, "statistikEintraege", nullptr),  // only an absent key takes its default
        Json::array(),
    };
    for (const Json& j : konfigFaelle) {
        const Config r = Config::fromJson(j);
        EXPECT_EQ(r.ladebegrenzung, 80) << j.dump();
        EXPECT_EQ(r.zyklus, 10) << j.dump();
    }

    LadeKlimaKonfig k = LadeKlimaKonfig::create();
    // The witness for this record: the default is 0, so 44 would show that a spoiled document was
    // accepted.
    k.letzterBatteriewert = 44;
    const Json kj = k.toJson();
    for (const Json& j :
         {ohne(kj, "charging"), mit(kj, "ladeProgrammArt", "LadeProgrammArt.Beenden90_am"),
          mit(kj, "ladeProgrammArt", "Beenden80_am"), mit(kj, "letzterChargingStatus", 1),
          mit(kj, "letzterBatteriewert", 44.0), mit(kj, "letzteZeit", nullptr)}) {
        EXPECT_EQ(LadeKlimaKonfig::fromJson(j).letzterBatteriewert, 0) << j.dump();
    }
    // The counterpart to the refused texts above: with the type name in front and a known value,
    // the same replacement is accepted.
    EXPECT_EQ(LadeKlimaKonfig::fromJson(mit(kj, "ladeProgrammArt", "LadeProgrammArt.Beenden80_am"))
                  .ladeProgrammArt,
              LadeProgrammArt::Beenden80_am);

    Arbeitsdaten a = Arbeitsdaten::create();
    a.befehlLadenStopp = 2;
    // An integer for a flag, a missing key and an empty date text each discard the record, so the
    // 2 falls back to 0.
    for (const Json& j : {mit(a.toJson(), "proMinute", 1), ohne(a.toJson(), "befehlLadenSart"),
                          mit(a.toJson(), "letztesSpeichern", "")}) {
        EXPECT_EQ(Arbeitsdaten::fromJson(j).befehlLadenStopp, 0) << j.dump();
    }

    EXPECT_EQ(LokaleDaten::fromJson(Json{{"letzteProxyAbfrage", "2024-01-01T00:00:00.000"}})
                  .letzterLogeintrag,
              "");
    // The valid ladenStart is dropped together with the broken ladenStop: a half readable document
    // must not start a charge.
    EXPECT_EQ(Extern::fromJson(Json{{"ladenStart", true}, {"ladenStop", "ja"}}),
              (Extern{false, false}));

    DaciaAnmeldedaten d = DaciaAnmeldedaten::create();
    d.daciaName = QStringLiteral("a@b.de");
    for (const Json& j : {ohne(d.toJson(), "geaendert"), mit(d.toJson(), "tokenModeAktuell", 2.0),
                          ohne(d.toJson(), "fin"), mit(d.toJson(), "tokenTime", "x")}) {
        EXPECT_EQ(DaciaAnmeldedaten::fromJson(j).daciaName, "DaciaLoginName") << j.dump();
    }

    ConfigProxyServer p = ConfigProxyServer::create();
    // The port is kept as text. The number 27018 is a wrong type and leads back to the default
    // 27017.
    p.dbPort = QStringLiteral("27018");
    for (const Json& j : {ohne(p.toJson(), "userErzeugt"), mit(p.toJson(), "dbPort", 27018)}) {
        EXPECT_EQ(ConfigProxyServer::fromJson(j).dbPort, "27017") << j.dump();
    }

    // A missing list and a single text in its place both read as an empty log.
    EXPECT_EQ(Logging::fromJson(Json{{"id", 1}}).verbindungen.size(), 0);
    EXPECT_EQ(Logging::fromJson(Json{{"verbindungen", "eine Zeile"}}).verbindungen.size(), 0);
}

TEST_F(Records, VehicleReadersFallBackOrFail) {
    // A report without batteryTemperature, batteryCapacity and batteryAvailableEnergy is enough
    // for the reader, although toJson writes these keys.
    const Json batterie = {{"timestamp", "2024-05-01T07:30:05Z"},
                           {"batteryLevel", 60},
                           {"batteryAutonomy", 180},
                           {"plugStatus", 1},
                           {"chargingStatus", 1.0},
                           {"chargingRemainingTime", 100}};
    EXPECT_EQ(BatteryStatus::fromJson(batterie).batteryLevel, 60);
    for (const Json& j :
         {ohne(batterie, "chargingRemainingTime"), mit(batterie, "chargingStatus", 0),
          mit(batterie, "plugStatus", nullptr), mit(batterie, "timestamp", "bald")}) {
        // One unusable key empties the whole report: the level of 60 goes too, although it was
        // readable in each of these documents.
        const BatteryStatus b = BatteryStatus::fromJson(j);
        EXPECT_EQ(b.batteryLevel, 0) << j.dump();
        EXPECT_EQ(b.plugStatus, 0) << j.dump();
        // The epoch marks a report that never arrived.
        EXPECT_EQ(b.timestamp, QDateTime::fromSecsSinceEpoch(0)) << j.dump();
    }
    // The exponent makes 1e0 a real for the parser, so it is accepted where a plain 0 was refused
    // above.
    EXPECT_EQ(
        BatteryStatus::fromJson(mit(batterie, "chargingStatus", Json::parse("1e0"))).batteryLevel,
        60);

    // A fractional mileage is not rounded; it is refused and reads as 0.
    EXPECT_EQ(Cockpit::fromJson(Json{{"totalMileage", 12345.6}}).totalMileage, 0);
    EXPECT_EQ(Cockpit::fromJson(Json{{"totalMileage", 12345}}).totalMileage, 12345);

    const Json ort = {
        {"gpsLongitude", 7.5}, {"gpsLatitude", 48.0}, {"lastUpdateTime", "2024-05-01T07:30:05Z"}};
    // The latitude is the witness: 48.0 means the position was read, 0.0 that the default took its
    // place. gpsDirection may be a text or null, but a number there discards the position, as does
    // an integer longitude.
    EXPECT_EQ(Location::fromJson(mit(ort, "gpsDirection", "N")).gpsLatitude, 48.0);
    EXPECT_EQ(Location::fromJson(mit(ort, "gpsDirection", nullptr)).gpsLatitude, 48.0);
    EXPECT_EQ(Location::fromJson(mit(ort, "gpsDirection", 90)).gpsLatitude, 0.0);
    EXPECT_EQ(Location::fromJson(mit(ort, "gpsLongitude", 7)).gpsLatitude, 0.0);

    EXPECT_EQ(
        HvacStatus::fromJson(Json{{"hvacStatus", "on"}, {"lastUpdateTime", "2024-05-01T07:30:05Z"}})
            .hvacStatus,
        "on");
    // Unlike the other readers here, this one throws on a missing key or a wrong type, so its
    // callers have to handle LeseFehler.
    EXPECT_THROW(HvacStatus::fromJson(Json{{"hvacStatus", "on"}}), LeseFehler);
    EXPECT_THROW(HvacStatus::fromJson(Json{{"hvacStatus", 1}, {"lastUpdateTime", "2024-05-01"}}),
                 LeseFehler);
}

TEST_F(Records, StatisticsReading) {
    Statistik s = Statistik::create();
    s.kmStandLetzteLadung = 12000;
    const Json sj = s.toJson();
    // Charged kWh and consumption of a row may be written as whole numbers.
    const Json ganzeZahlen = mit(sj, "fahrtListe",
                                 Json::array({{{"datum", "2024-05-01T07:30:05.000"},
                                               {"kmStandBeiLadung", 12000},
                                               {"gefahreneKmSeitLadung", 50},
                                               {"geladen", 5},
                                               {"durchschnittsverbrauch", 4}}}));
    // Reading 5 as 5.0 is a leniency for these row values; the mileage below confirms that the
    // rest of the document was taken as well.
    EXPECT_EQ(Statistik::fromJson(ganzeZahlen).fahrtListe.at(0).geladen, 5.0);
    EXPECT_EQ(Statistik::fromJson(ganzeZahlen).kmStandLetzteLadung, 12000);

    Json falscheZeile = ganzeZahlen;
    // A real in one row's mileage spoils the whole document, not just that row.
    falscheZeile["fahrtListe"][0]["kmStandBeiLadung"] = 12000.0;
    for (const Json& j : {falscheZeile, ohne(sj, "kwPreis"), mit(sj, "fahrtListe", "keine"),
                          mit(sj, "isLoading", 0), mit(sj, "verbrauchSeitLetzterLadung", 0)}) {
        const Statistik r = Statistik::fromJson(j);
        EXPECT_EQ(r.kmStandLetzteLadung, 0) << j.dump();
        // The default record has one row of its own, so 1 is the expected size here, not 0.
        EXPECT_EQ(r.fahrtListe.size(), 1u) << j.dump();
    }
}

// A reading during a charge, standing still: the running row follows a level
// above the last one seen, even when the report before already had it.
TEST_F(Records, StatisticsFollowTheRunningCharge) {
    struct Fall {
        const char* name;
        bool laedt;
        int bisher, vorher, stand;  // highest level so far, previous report, this report
        bool aendert;
    };
    const Fall faelle[] = {
        {"the level rose since the report before", true, 60, 60, 70, true},
        {"above the highest seen, the report before already had it", true, 60, 70, 70, true},
        {"no rise at all", true, 70, 70, 70, false},
        {"fell below the highest seen", true, 80, 75, 70, false},
        {"no charge running", false, 60, 70, 70, false},
    };
    const QDateTime beginn = jetzt();
    const QDateTime spaeter = beginn.addSecs(600);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Statistik s = Statistik::create();
        // The same mileage is passed to neueAblesung below, which makes this a car standing still.
        s.letzterkmStand = s.kmStandLetzteLadung = 12000;
        s.isLoading = f.laedt;
        s.akkustandVorLadung = 40;
        s.akkustandNachLadenBendet = f.bisher;
        s.fahrtListe = {Fahrt{beginn, 12000, 50, 5.36, 4.0}};
        // Kept to show that a reading without effect leaves the whole record untouched, not just
        // the fields checked in the other branch.
        const Statistik davor = s;

        EXPECT_EQ(s.neueAblesung(12000, f.stand, f.vorher, spaeter, 20), f.aendert);
        if (f.aendert) {
            EXPECT_EQ(s.akkustandNachLadenBendet, f.stand);
            // The energy is worked out anew from the level before the charge, not added to the old
            // figure: (70 - 40) * 0.268 = 8.04, where the row started with 5.36 for 60 %.
            EXPECT_NEAR(s.fahrtListe.at(0).geladen, (f.stand - 40) * 0.268, 1e-9);
            // The running row is updated in place: its date moves to the latest reading and no
            // second row appears.
            EXPECT_EQ(s.fahrtListe.at(0).datum, spaeter);
            EXPECT_EQ(s.fahrtListe.size(), 1u);
            EXPECT_TRUE(s.isLoading);
        } else {
            EXPECT_EQ(s, davor);
        }
    }
}

TEST_F(Records, CopiesAreIndependent) {
    auto c = Config::create();
    Config kopie = c.copy();
    EXPECT_EQ(kopie, c);
    // A change to the copy must not reach the original, which keeps the default 80.
    kopie.ladebegrenzung = 97;
    EXPECT_EQ(c.ladebegrenzung, 80);

    auto k = LadeKlimaKonfig::create();
    auto kk = k.copy();
    EXPECT_EQ(kk, k);
    kk.stop = true;
    EXPECT_FALSE(k.stop);
}

TEST_F(Records, ContactPauseEndsInModeAus) {
    globals::appDocumentsPath = dir.path();
    // A reference to the global record, so what daciaAbfrageTest changes there is visible through
    // c.
    Config& c = *globals::config;
    c.daciaKontaktMode = DaciaKontaktMode::Stunden;
    // The pause ends a minute from now, so the mode must stay and daciaAbfrageEin be false.
    c.daciaAbfrageAusBis = jetzt().addSecs(60);
    warte(daciaAbfrageTest());
    EXPECT_EQ(c.daciaKontaktMode, DaciaKontaktMode::Stunden);
    EXPECT_FALSE(c.daciaAbfrageEin);

    // Once the end has passed, the mode goes to Aus and not back to An, while daciaAbfrageEin
    // becomes true. Code that looks at only one of the two fields gets a different picture.
    c.daciaAbfrageAusBis = jetzt().addSecs(-60);
    warte(daciaAbfrageTest());
    EXPECT_EQ(c.daciaKontaktMode, DaciaKontaktMode::Aus);
    EXPECT_TRUE(c.daciaAbfrageEin);
}

}  // namespace
