// Runs with TZ=Europe/Berlin (see CMakeLists.txt): the clocks go back on
// 25 October 2026 at 03:00 CEST and forward on 29 March 2026 at 02:00 CET.
#include <gtest/gtest.h>

#include "core/datumzeit.h"
#include "cycle/minutentakt.h"
#include "cycle/sequenzen.h"
#include "store/dbservice.h"
#include "store/speicherdaten.h"
#include "testumgebung.h"

namespace {

QDateTime utc(int monat, int tag, int stunde, int minute) {
    return QDateTime(QDate(2026, monat, tag), QTime(stunde, minute), Qt::UTC).toLocalTime();
}

class Zeitumstellung : public KelvaroTest {};

TEST_F(Zeitumstellung, RunsInBerlinTime) {
    ASSERT_EQ(utc(10, 25, 0, 30).offsetFromUtc(), 7200) << "TZ=Europe/Berlin not in effect";
    ASSERT_EQ(utc(10, 25, 1, 30).offsetFromUtc(), 3600);
}

// Exactly one cycle per real minute, through the repeated hour in autumn and
// the skipped hour in spring, every cycle at second 0 of a local minute.
TEST_F(Zeitumstellung, OneCyclePerRealMinuteAcrossBothChanges) {
    struct Fall {
        const char* name;
        QDateTime von;
    };
    const Fall faelle[] = {
        {"clocks go back", utc(10, 24, 23, 30)},    // 01:30 CEST
        {"clocks go forward", utc(3, 28, 23, 30)},  // 00:30 CET
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        uhr_ = std::make_shared<ManualClock>(f.von);
        setzeUhr(uhr_);
        std::vector<QDateTime> laeufe;
        auto takt = cronJob(QStringLiteral("*/1 * * * *"), [&]() -> QCoro::Task<> {
            laeufe.push_back(jetzt());
            co_return;
        });
        const int minuten = 3 * 60;
        for (int i = 0; i < minuten * 2; ++i) {
            uhr().vorstellen(30);
        }
        ASSERT_EQ(laeufe.size(), size_t(minuten));
        for (size_t i = 0; i < laeufe.size(); ++i) {
            EXPECT_EQ(laeufe[i].toMSecsSinceEpoch(),
                      f.von.addSecs(60 * qint64(i + 1)).toMSecsSinceEpoch());
            EXPECT_EQ(laeufe[i].time().second(), 0);
        }
    }
}

// The next full minute is always after the given instant and at most a
// minute later, for every second of the hours around both changes.
TEST_F(Zeitumstellung, NextMinuteIsAlwaysAheadOfNow) {
    const auto plan = Zeitplan::lies(QStringLiteral("*/1 * * * *"));
    ASSERT_TRUE(plan);
    for (const QDateTime& von : {utc(10, 24, 23, 0), utc(3, 28, 23, 0)}) {
        for (qint64 s = 0; s < 4 * 3600; s += 15) {
            const QDateTime t = von.addSecs(s);
            const QDateTime n = plan->naechster(t);
            ASSERT_GT(n, t) << qPrintable(t.toUTC().toString(Qt::ISODate));
            ASSERT_LE(n, t.addSecs(60)) << qPrintable(t.toUTC().toString(Qt::ISODate));
        }
    }
}

// A time written in the repeated hour reads back as the instant it was,
// whichever pass of the hour wrote it, as long as it is read within the hour.
TEST_F(Zeitumstellung, StoredTimesInTheRepeatedHour) {
    const QDateTime ersterDurchgang = utc(10, 25, 0, 30);   // 02:30 CEST
    const QDateTime zweiterDurchgang = utc(10, 25, 1, 30);  // 02:30 CET
    const QString text = datumzeit::iso(zweiterDurchgang);
    ASSERT_EQ(text, datumzeit::iso(ersterDurchgang)) << "both passes write the same text";

    uhr().stelle(utc(10, 25, 1, 31));
    EXPECT_EQ(datumzeit::parseIso(text), zweiterDurchgang);
    uhr_ = std::make_shared<ManualClock>(utc(10, 25, 0, 40));
    setzeUhr(uhr_);
    EXPECT_EQ(datumzeit::parseIso(text), ersterDurchgang) << "the later pass is still to come";
    // Outside the repeated hour nothing changes.
    EXPECT_EQ(datumzeit::parseIso(QStringLiteral("2026-10-25T04:00:00.000")), utc(10, 25, 3, 0));
}

// Neither the restart detection nor the stale-data rule fires because the
// clocks went back between a save and the next start or cycle.
TEST_F(Zeitumstellung, NoFalseRestartOrStaleWorkingData) {
    uhr_ = std::make_shared<ManualClock>(utc(10, 25, 1, 30));  // 02:30 CET
    setzeUhr(uhr_);
    globals::arbeitsdaten->befehlLadenSart = 2;
    warte(speicherDaten(Schluessel::arbeitsdaten));

    uhr().stelle(utc(10, 25, 1, 35));
    globals::reset();
    globals::appDocumentsPath = dir.path();
    setzeUhr(uhr_);
    warte(programmStartLaden(QStringLiteral("1"), dir.path()));
    EXPECT_EQ(globals::arbeitsdaten->befehlLadenSart, 2) << "no restart after five minutes";
    EXPECT_TRUE(globals::logging->verbindungen.first().endsWith(
        QStringLiteral("Programm war weniger als 60 min aus")));
}

}  // namespace
