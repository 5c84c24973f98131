// The store in the states a real disk can leave it in: read-only, garbage,
// cut short, tables of the wrong shape, locked by another program, full; and
// documents that do not read, and a second instance.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <functional>

#include "core/laufzeit.h"
#include "fremd.h"
#include "store/dbservice.h"
#include "store/instanzsperre.h"
#include "store/ladedaten.h"
#include "store/logeintrag.h"
#include "store/speicherdaten.h"
#include "testumgebung.h"

namespace {

// The tests save known values through the program's own load and save calls, bring the SQLite file
// into a bad state, and check what the next load or save does to the registry, the file and the
// notices. The usual path is: set `globals`, save, end the run with `neuerLauf`, damage or lock
// the file, load again. `Fremd` plays another program with a connection of its own to the same
// file. The registry, `DBservice` and the program clock are shared by the whole process, so a run
// has to be ended before the next one is set up.
class Robust : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        kurzeFrist();
    }
    // A lock at the open or the close is waited for a little, not for seconds.
    static void kurzeFrist() { laufzeit().speicherFristMs = 200; }

    QString pfad() const { return dir.filePath(QStringLiteral("kelvaro.sqlite")); }

  protected:
    // Ends the run as the process would, keeping the documents directory.
    void neuerLauf() {
        // The reset comes first because it drops the finished run's state; directory, clock and
        // lock wait are then set for the next run. The directory stays the same, so that run opens
        // the file its predecessor left, and the clock is the same one, so time goes on where it
        // stood.
        globals::reset();
        globals::appDocumentsPath = dir.path();
        setzeUhr(uhr_);
        kurzeFrist();
    }

    // Where the close puts changes it could not write; the next start looks for them here.
    QString zurueckgelegt() const { return pfad() + QStringLiteral(".pending"); }
    // Kept changes that the next start declined to write end up under these names, each with its
    // own suffix.
    QStringList nichtUebernommen() {
        return QDir(dir.path())
            .entryList({QStringLiteral("kelvaro.sqlite.unapplied-*")}, QDir::Files);
    }

    // A file that cannot be opened yields an empty array, the same as an empty file.
    QByteArray inhalt(const QString& datei) {
        QFile f(datei);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Looks for a part of any notice, so tests can check a path or a key word without fixing the
    // whole sentence.
    bool hinweisEnthaelt(const QString& teil) {
        for (const QString& h : DBservice::hinweise()) {
            if (h.contains(teil)) {
                return true;
            }
        }
        return false;
    }

    QStringList beiseiteGelegt() {
        return QDir(dir.path())
            .entryList({QStringLiteral("kelvaro.sqlite.unreadable-*")}, QDir::Files);
    }
};

// ---- A store that can be read but not written ------------------------------

// Runs `pruefen` where the store file (and with `ordnerAuch` its folder) cannot
// be written. Root may write anything, so there it runs in a child process
// that has given up root.
void ohneSchreibrecht(const QString& ordner, const QString& datei, bool ordnerAuch,
                      const std::function<void()>& pruefen) {
    // The POSIX calls need the path in the file system's encoding, and these arrays own the bytes
    // that `constData()` points to.
    const QByteArray o = QFile::encodeName(ordner);
    const QByteArray f = QFile::encodeName(datei);
    // Permission bits bind an ordinary user, so here the check can run in this process.
    if (::geteuid() != 0) {
        ::chmod(f.constData(), 0400);
        // Without write permission on the folder, SQLite cannot create its side files next to the
        // store either.
        if (ordnerAuch) {
            ::chmod(o.constData(), 0500);
        }
        // The modes are put back right after the check, so that the test directory can be written
        // and removed again.
        pruefen();
        ::chmod(o.constData(), 0700);
        ::chmod(f.constData(), 0600);
        return;
    }
    // Runs in the child that `EXPECT_EXIT` forks, so giving up root does not touch the test
    // process itself.
    const auto alsNiemand = [&] {
        const uid_t niemand = 65534;
        // The owner must change while the child is still root. The `-wal` and `-shm` files may not
        // exist, so a failure counts just for the store file itself.
        for (const QByteArray& p : {o, f, f + "-wal", f + "-shm"}) {
            if (::chown(p.constData(), niemand, niemand) != 0 && p == f) {
                // Codes 3 and 4 mean the preparation failed, as opposed to 1 for a failed check,
                // so the reported exit status tells them apart.
                std::_Exit(3);
            }
        }
        ::chmod(f.constData(), 0400);
        ::chmod(o.constData(), ordnerAuch ? 0500 : 0700);
        // The group goes first: once the user id is no longer root, `setgid` would be refused.
        if (::setgid(niemand) != 0 || ::setuid(niemand) != 0) {
            std::_Exit(4);
        }
        pruefen();
        // Failed expectations in the child are unknown to the parent, so they are passed on as
        // exit code 1. `_Exit` skips destructors and exit handlers, which would otherwise clean up
        // things that still belong to the parent.
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    // In the "fast" style the child goes on from the fork with the prepared store and captured
    // variables in memory, instead of running the test again from its beginning.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(alsNiemand(), ::testing::ExitedWithCode(0), "");
}

// The parameter says whether the folder is write-protected along with the file.
class NurLesbar : public Robust, public ::testing::WithParamInterface<bool> {};

TEST_P(NurLesbar, IsReadAndUsedAndNothingIsOverwritten) {
    globals::config->zyklus = 7;
    warte(speicherDaten(QStringLiteral("config")));
    neuerLauf();
    // Taken after the writing run has ended and before the permissions go, as the reference for
    // the byte comparison at the end.
    const QByteArray vorher = inhalt(pfad());

    ohneSchreibrecht(dir.path(), pfad(), GetParam(), [&] {
        warte(ladeDaten(QStringLiteral("config")));
        EXPECT_EQ(globals::config->zyklus, 7) << "read, not ignored";
        EXPECT_TRUE(DBservice::nurLesbar());
        EXPECT_TRUE(hinweisEnthaelt(QStringLiteral("kann nur gelesen werden")));

        globals::config->zyklus = 9;
        // The save must not fail for the caller; the document is held in memory and counted as one
        // pending.
        EXPECT_NO_THROW(warte(speicherDaten(QStringLiteral("config"))));
        EXPECT_EQ(DBservice::ausstehend(), 1);
        // The file still holds 7, so reading 9 shows that a load prefers the pending document.
        warte(ladeDaten(QStringLiteral("config")));
        EXPECT_EQ(globals::config->zyklus, 9) << "this run keeps what it could not write";
        // Closing before the comparison includes whatever the close itself might write.
        DBservice::schliessen();
        EXPECT_EQ(inhalt(pfad()), vorher) << "nothing overwritten";
    });
}

INSTANTIATE_TEST_SUITE_P(DateiOderOrdner, NurLesbar, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ordner" : "Datei"; });

// ---- A file that is not a readable database --------------------------------

struct Unlesbar {
    // One kind of damage: `machen` turns the bytes of a healthy store into the damaged ones, and
    // the flags say what must survive it.
    const char* name;
    std::function<QByteArray(const QByteArray& gesund)> machen;
    // What still reads and comes over into the fresh store.
    bool einstellungen;
    bool anmeldung;
    bool programm;
    bool log;
};

class UnlesbareDatei : public Robust, public ::testing::WithParamInterface<Unlesbar> {};

TEST_P(UnlesbareDatei, IsRenamedAsideAndWhatStillReadsComesOver) {
    const Unlesbar& fall = GetParam();
    // These values differ from the defaults, so a record that came over can be told from one made
    // anew.
    globals::config->zyklus = 7;
    globals::daciaAnmeldedaten->daciaName = QStringLiteral("ich@example.org");
    globals::daciaAnmeldedaten->vin = QStringLiteral("VF1AG000012345678");
    globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beenden_am;
    globals::ladeKlimaKonfig->ladenDatumZeit = start().addDays(1);
    // The log comes last and is long: its pages are the last of the file.
    for (int i = 0; i < 400; ++i) {
        // 400 lines of about 20 characters make roughly 9 KB of JSON, more than two pages of 4096
        // bytes, so the log reaches over several pages at the end of the file.
        globals::logging->verbindungen << QStringLiteral("10.03 12:00 Zeile %1").arg(i);
    }
    // Copies, because the registry's own objects do not outlast `neuerLauf`.
    const DaciaAnmeldedaten anmeldung = *globals::daciaAnmeldedaten;
    const LadeKlimaKonfig programm = *globals::ladeKlimaKonfig;
    // The order matters: it decides which tables lie in the front of the file and survive a cut.
    // The log has to stay last.
    for (const char* key :
         {"config", "daciaAnmeldedaten", "statistik", "extern", "ladeKlimaKonfig", "logging"}) {
        warte(speicherDaten(QString::fromLatin1(key)));
    }
    // The run ends before the file is read and replaced, so that the bytes are those of a closed
    // store.
    neuerLauf();
    const QByteArray kaputt = fall.machen(inhalt(pfad()));
    {
        QFile f(pfad());
        // Truncating matters because the damaged content can be shorter; otherwise the healthy
        // tail would remain behind it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kaputt);
    }

    for (const char* key : {"config", "daciaAnmeldedaten", "ladeKlimaKonfig", "logging"}) {
        EXPECT_NO_THROW(warte(ladeDaten(QString::fromLatin1(key))));
    }
    EXPECT_EQ(globals::config->zyklus, fall.einstellungen ? 7 : Config::create().zyklus);
    // The whole login record is compared, so a partly recovered one would fail as well.
    EXPECT_EQ(*globals::daciaAnmeldedaten,
              fall.anmeldung ? anmeldung : DaciaAnmeldedaten::create());
    EXPECT_EQ(globals::ladeKlimaKonfig->ladeProgrammArt,
              fall.programm ? programm.ladeProgrammArt : LadeKlimaKonfig::create().ladeProgrammArt);
    EXPECT_EQ(globals::logging->verbindungen.size(), fall.log ? 400 : 0);
    const QStringList beiseite = beiseiteGelegt();
    // Four loads ran, yet the file may have been moved aside just once. An assertion, since the
    // next lines take the first entry.
    ASSERT_EQ(beiseite.size(), 1) << beiseite.join(' ').toStdString();
    EXPECT_EQ(inhalt(dir.filePath(beiseite.first())), kaputt) << "kept as it was";
    // The suffix is the program clock's time, 10 March 2026 at 12:00:00, not the real time.
    EXPECT_EQ(beiseite.first(), QStringLiteral("kelvaro.sqlite.unreadable-20260310-120000"));
    EXPECT_TRUE(hinweisEnthaelt(dir.filePath(beiseite.first()))) << "the user is told where";
    // The table names follow the word directly, so this also expects `ConfigDB` to be the first
    // one listed.
    EXPECT_EQ(hinweisEnthaelt(QStringLiteral("übernommen: ConfigDB")), fall.einstellungen)
        << DBservice::hinweise().join('\n').toStdString();

    // The fresh store must be fully usable: this save leaves nothing pending, and a separate
    // connection finds exactly one row.
    globals::config->zyklus = 5;
    warte(speicherDaten(QStringLiteral("config")));
    EXPECT_EQ(DBservice::ausstehend(), 0);
    Fremd f(pfad());
    EXPECT_EQ(f.spalte("SELECT count(*) FROM ConfigDB"), QStringList{"1"});
}

INSTANTIATE_TEST_SUITE_P(Faelle, UnlesbareDatei,
                         ::testing::Values(Unlesbar{"Muell",
                                                    [](const QByteArray&) {
                                                        QByteArray m;
                                                        // A fixed pattern instead of random bytes keeps the
                                                        // test repeatable: it begins 0, 138, 25 and repeats
                                                        // every 251 bytes. It lacks the header text that an
                                                        // SQLite file starts with.
                                                        for (int i = 0; i < 9000; ++i) {
                                                            m.append(char((i * 7919) % 251));
                                                        }
                                                        return m;
                                                    },
                                                    false, false, false, false},
                                           // The tables come first, in the order they were made.
                                           Unlesbar{"Halbiert",
                                                    [](const QByteArray& gesund) {
                                                        // The front half still holds the settings and the
                                                        // login; the charging programme lies behind the cut.
                                                        return gesund.left(gesund.size() / 2);
                                                    },
                                                    true, true, false, false},
                                           Unlesbar{"OhneLetzteSeite",
                                                    [](const QByteArray& gesund) {
                                                        // Cuts off 4096 bytes, one page. That page belongs
                                                        // to the log, which is lost without its end, while
                                                        // the three tables before it stay readable.
                                                        return gesund.left(gesund.size() - 4096);
                                                    },
                                                    true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Tables of the wrong shape ---------------------------------------------

TEST_F(Robust, TablesOfTheWrongShapeAreRenamedAsideAndMadeAnew) {
    Config alt = Config::create();
    alt.zyklus = 3;
    Config neu = Config::create();
    neu.zyklus = 4;
    {
        // The inner scope closes this connection before the program opens the store.
        Fremd f(pfad());
        // Without its key every save added a row; the newest is the last.
        f.sql("CREATE TABLE ConfigDB (id INTEGER, jsonConfig TEXT)");
        // The JSON goes between single quotes unescaped, so it must not contain a single quote
        // itself. The same holds for the other statements built this way.
        f.sql("INSERT INTO ConfigDB VALUES (1, '" + alt.toJson().dump() + "')");
        f.sql("INSERT INTO ConfigDB VALUES (1, '" + neu.toJson().dump() + "')");
        // This table has the right key but lacks the document column, so there is nothing to carry
        // over and the defaults apply.
        f.sql("CREATE TABLE ExternDB (id INTEGER PRIMARY KEY, anders TEXT)");
        f.sql("INSERT INTO ExternDB VALUES (1, 'x')");
    }

    warte(ladeDaten(QStringLiteral("config")));
    // Both rows have id 1; the value 4 shows that the later one was taken, not the first with 3.
    EXPECT_EQ(globals::config->zyklus, 4);
    warte(ladeDaten(QStringLiteral("extern")));
    EXPECT_EQ(*globals::extern_, Extern::create());
    globals::config->zyklus = 6;
    // Saved twice on purpose: without a working key the second save would add a row, and the count
    // below would be 2.
    warte(speicherDaten(QStringLiteral("config")));
    warte(speicherDaten(QStringLiteral("config")));

    Fremd f(pfad());
    EXPECT_EQ(f.spalte("SELECT count(*) FROM ConfigDB"), QStringList{"1"});
    // `pk` is 0 for columns outside the primary key and 1 for its first column.
    EXPECT_EQ(f.spalte("SELECT name FROM pragma_table_info('ConfigDB') WHERE pk = 1"),
              QStringList{"id"});
    // Both old rows remain in the renamed table, including the one that was not used.
    EXPECT_EQ(f.spalte("SELECT count(*) FROM ConfigDB_alt_20260310_120000"), QStringList{"2"});
    EXPECT_EQ(f.spalte("SELECT anders FROM ExternDB_alt_20260310_120000"), QStringList{"x"});
    EXPECT_TRUE(hinweisEnthaelt(QStringLiteral("ConfigDB_alt_20260310_120000")));
    EXPECT_TRUE(hinweisEnthaelt(QStringLiteral("ExternDB_alt_20260310_120000")));
}

// ---- Another program holds the lock ----------------------------------------

TEST_F(Robust, LockedStoreHoldsWritesAndLosesNothing) {
    globals::config->zyklus = 7;
    warte(speicherDaten(QStringLiteral("config")));
    // The text holding 7, kept to prove later that nothing got through the lock.
    const std::string gespeichert = *DBservice::leseText(sammlungen::ConfigDB);

    Fremd f(pfad());
    // Takes the write lock at once although nothing is written; reading stays possible for others.
    f.sql("BEGIN IMMEDIATE");
    globals::config->zyklus = 9;
    EXPECT_NO_THROW(warte(speicherDaten(QStringLiteral("config"))));
    EXPECT_NO_THROW(warte(insertElement(QStringLiteral("gesperrt geschrieben"))));
    // One pending entry for the settings and one for the log.
    EXPECT_EQ(DBservice::ausstehend(), 2);
    EXPECT_TRUE(hinweisEnthaelt(QStringLiteral("gesperrt")));

    // Loads answer from what is pending.
    warte(ladeDaten(QStringLiteral("config")));
    warte(ladeDaten(QStringLiteral("logging")));
    EXPECT_EQ(globals::config->zyklus, 9);
    EXPECT_EQ(globals::logging->verbindungen.first(), "10.03 12:00 gesperrt geschrieben");
    // Read through the connection that holds the lock: the store still has the old text while the
    // program already works with 9.
    EXPECT_EQ(f.spalte("SELECT jsonConfig FROM ConfigDB"),
              QStringList{QString::fromStdString(gespeichert)});

    // Still locked a minute later: the next save keeps it pending as well.
    uhr().vorstellen(60);
    // A third document joins the two that wait, and none of them is dropped by the failed attempt.
    warte(speicherDaten(QStringLiteral("arbeitsdaten")));
    EXPECT_EQ(DBservice::ausstehend(), 3);

    f.sql("COMMIT");
    // The minute passes on the program clock, not in real time. The save after it writes the two
    // older documents along with its own, which takes the count from 3 to 0.
    uhr().vorstellen(60);
    warte(speicherDaten(QStringLiteral("arbeitsdaten")));
    EXPECT_EQ(DBservice::ausstehend(), 0);
    EXPECT_EQ(f.spalte("SELECT jsonConfig FROM ConfigDB"),
              QStringList{QString::fromStdString(globals::config->toJson().dump())});
    EXPECT_TRUE(
        f.spalte("SELECT jsonLogging FROM LoggingDB").first().contains("gesperrt geschrieben"));
    EXPECT_TRUE(hinweisEnthaelt(QStringLiteral("wieder beschreibbar")));
}

TEST_F(Robust, ChangesByAnotherProgramAreSeen) {
    globals::config->zyklus = 7;
    warte(speicherDaten(QStringLiteral("config")));
    // Loaded once before the foreign change, so that a value remembered from this load would show
    // up as 7 below.
    warte(ladeDaten(QStringLiteral("config")));
    Config anders = Config::create();
    anders.zyklus = 12;
    // The temporary connection is gone at the end of the statement, before the program loads
    // again.
    Fremd(pfad()).sql("UPDATE ConfigDB SET jsonConfig = '" + anders.toJson().dump() + "'");
    warte(ladeDaten(QStringLiteral("config")));
    EXPECT_EQ(globals::config->zyklus, 12);
}

// ---- A full disk -----------------------------------------------------------

TEST_F(Robust, FullStoreRecoversByItselfOnceThereIsSpace) {
    // Creates the store first, since the page limit below is measured against its current size.
    warte(speicherDaten(QStringLiteral("config")));
    // The limit belongs to a connection, so it has to be set on the one the program uses. SQLite
    // does not go below the current size: a limit of 1 therefore means no further growth.
    sqlite3* db = DBservice::openDB();
    // As if the disk were full: the store may not grow by a single page.
    sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    // About 7 KB of JSON, too much for one page of 4096 bytes, so the store would have to grow.
    for (int i = 0; i < 300; ++i) {
        globals::logging->verbindungen << QStringLiteral("10.03 12:00 Zeile %1").arg(i);
    }
    EXPECT_NO_THROW(warte(speicherDaten(QStringLiteral("logging"))));
    EXPECT_EQ(DBservice::ausstehend(), 1);
    EXPECT_TRUE(hinweisEnthaelt(QStringLiteral("voll")));
    warte(ladeDaten(QStringLiteral("logging")));
    EXPECT_EQ(globals::logging->verbindungen.size(), 300);

    // 2^30 - 1 pages, far more than the test needs, which allows growth again.
    sqlite3_exec(db, "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr);
    uhr().vorstellen(60);
    // Saving another document is enough to write out the waiting log as well.
    warte(speicherDaten(QStringLiteral("arbeitsdaten")));
    EXPECT_EQ(DBservice::ausstehend(), 0);
    EXPECT_EQ(Fremd(pfad()).spalte("SELECT jsonLogging FROM LoggingDB"),
              QStringList{QString::fromStdString(globals::logging->toJson().dump())});
    // The journal gave its space back.
    EXPECT_EQ(QFileInfo(pfad() + QStringLiteral("-wal")).size(), 0);
}

// ---- Documents that do not read are kept before they are overwritten -------

struct Unlesbares {
    // `key` names the document for loading and saving, `sammlung` gives its table and column, and
    // `text` is what gets planted there.
    const char* name;
    const char* key;
    Sammlung sammlung;
    std::string text;
};

std::string statistikMitPreis(const char* preis) {
    Statistik s = Statistik::create();
    s.kwPreis = 0.25;
    s.fahrtListe.assign(10, Fahrt::create());
    std::string t = s.toJson().dump();
    // The 14 characters of `"kwPreis":0.25` are replaced as text, because the number type could
    // not hold the new value: 1e999 is valid JSON syntax but beyond the range of a double.
    t.replace(t.find("\"kwPreis\":0.25"), 14, std::string("\"kwPreis\":") + preis);
    return t;
}

// The flag says whether the bad document is loaded before it is saved over.
class UnlesbaresDokument : public Robust,
                           public ::testing::WithParamInterface<std::tuple<Unlesbares, bool>> {};

TEST_P(UnlesbaresDokument, IsKeptBeforeTheNextSaveAndLoggedOnce) {
    const auto& [fall, geladen] = GetParam();
    // Creates the row first; the UPDATE below would otherwise find nothing to change.
    warte(speicherDaten(QString::fromLatin1(fall.key)));
    Fremd f(pfad());
    f.sql(std::string("UPDATE ") + fall.sammlung.name + " SET " + fall.sammlung.spalte + " = '" +
          fall.text + "'");
    // Without this load, the save itself has to notice that the text it is about to replace does
    // not read.
    if (geladen) {
        warte(ladeDaten(QString::fromLatin1(fall.key)));
    }
    // The first save meets the bad text, the later ones meet a good document. A copy made at every
    // save would show up as extra rows and log lines.
    warte(speicherDaten(QString::fromLatin1(fall.key)));
    warte(speicherDaten(QString::fromLatin1(fall.key)));
    warte(insertElement(QStringLiteral("weiter")));

    EXPECT_EQ(f.spalte("SELECT text FROM UnlesbareDokumente"),
              QStringList{QString::fromStdString(fall.text)});
    EXPECT_EQ(f.spalte("SELECT sammlung FROM UnlesbareDokumente"), QStringList{fall.sammlung.name});
    // The event is logged once per bad document, not once per save.
    EXPECT_EQ(globals::logging->verbindungen.filter(QStringLiteral("Unlesbares Dokument")),
              QStringList{QStringLiteral("10.03 12:00 Unlesbares Dokument %1 gesichert in "
                                         "UnlesbareDokumente")
                              .arg(QLatin1String(fall.sammlung.name))});
}

// Three documents, each with and without a load first, make six tests. The three fail differently:
// a number among the log lines, a price out of range, and JSON that breaks off.
INSTANTIATE_TEST_SUITE_P(
    Faelle, UnlesbaresDokument,
    ::testing::Combine(::testing::Values(
                           Unlesbares{
                               "LogMitZahl", "logging", sammlungen::LoggingDB,
                               R"({"id":1,"verbindungen":["10.03 11:00 a",5,"10.03 10:00 b"]})"},
                           Unlesbares{"PreisUnendlich", "statistik", sammlungen::StatistikDB,
                                      statistikMitPreis("1e999")},
                           Unlesbares{"KeinJson", "config", sammlungen::ConfigDB, "{\"id\":1,"}),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Geladen" : "Ungeladen");
    });

TEST_F(Robust, ReadableDocumentsAreNotKept) {
    // A missing list reads as an empty log by its reading rule: nothing is lost.
    DBservice::schreibeText(sammlungen::LoggingDB, R"({"id":1})");
    warte(ladeDaten(QStringLiteral("logging")));
    // Writes over the document without a list, which must not count as unreadable.
    warte(insertElement(QStringLiteral("a")));
    globals::config->zyklus = 3;
    warte(speicherDaten(QStringLiteral("config")));
    warte(speicherDaten(QStringLiteral("statistik")));
    EXPECT_EQ(Fremd(pfad()).spalte("SELECT count(*) FROM UnlesbareDokumente"), QStringList{"0"});
}

// ---- What is pending at the end -------------------------------------------

// The close waits a while for a lock; what still cannot be written goes to a
// file beside the store, which the next start writes in, but only over the
// documents its changes were made from.
struct AmEnde {
    // One course of events between the run that could not write and the next start.
    const char* name;
    // What another program does between the two runs; it may hold its lock
    // on through the next start.
    std::function<std::unique_ptr<Fremd>(const QString& pfad)> dazwischen;
    bool konfigUebernommen;  // the settings change is written at the next start
};

class AmEndeGesperrt : public Robust, public ::testing::WithParamInterface<AmEnde> {};

TEST_P(AmEndeGesperrt, WhatCannotBeWrittenIsKeptAndWrittenAtTheNextStart) {
    const AmEnde& fall = GetParam();
    globals::config->zyklus = 7;
    warte(speicherDaten(QStringLiteral("config")));
    {
        // The lock is held across the close and released just after it, so the close has no chance
        // to write.
        Fremd f(pfad());
        f.sql("BEGIN IMMEDIATE");
        globals::config->zyklus = 9;
        warte(speicherDaten(QStringLiteral("config")));
        warte(insertElement(QStringLiteral("am Ende")));
        EXPECT_EQ(DBservice::ausstehend(), 2);
        // Once the short wait is over, the close reports that it has put both pending documents
        // aside.
        EXPECT_EQ(DBservice::schliessen(), Schlussstand::beiseitegelegt);
        f.sql("ROLLBACK");
    }
    struct stat st {};
    // An assertion, because the mode is looked at next and is valid just after a successful call.
    ASSERT_EQ(::stat(QFile::encodeName(zurueckgelegt()).constData(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the credentials too, were they pending";

    // A connection returned here still holds its lock and lives until the test drops it; null
    // means the other program is done.
    auto fremd = fall.dazwischen(pfad());
    neuerLauf();
    warte(ladeDaten(QStringLiteral("config")));
    warte(ladeDaten(QStringLiteral("logging")));
    // Holds in all three cases, as nobody else changed the log in between.
    EXPECT_EQ(globals::logging->verbindungen.first(), "10.03 12:00 am Ende");
    if (fremd) {
        // Still locked: the kept changes hold for this run, and wait.
        EXPECT_EQ(globals::config->zyklus, 9);
        EXPECT_TRUE(QFileInfo::exists(zurueckgelegt()));
        // Dropping the connection ends its open transaction and with it the lock.
        fremd.reset();
        uhr().vorstellen(60);
        warte(speicherDaten(QStringLiteral("arbeitsdaten")));
    }
    EXPECT_EQ(DBservice::ausstehend(), 0);
    EXPECT_FALSE(QFileInfo::exists(zurueckgelegt()));
    Fremd f(pfad());
    // `value(0)` gives an empty string when there is no row, so the check fails instead of reading
    // past the list.
    EXPECT_TRUE(f.spalte("SELECT jsonLogging FROM LoggingDB").value(0).contains("am Ende"));
    EXPECT_TRUE(hinweisEnthaelt(QStringLiteral("jetzt gespeichert")));
    const QStringList beiseite = nichtUebernommen();
    // The kept change 9 was made from a stored 7. If that 7 is still there, 9 is written; if
    // another program has put 12 in its place, 12 stays and 9 is moved aside for the user.
    if (fall.konfigUebernommen) {
        EXPECT_EQ(globals::config->zyklus, 9);
        EXPECT_TRUE(beiseite.isEmpty());
    } else {
        EXPECT_EQ(globals::config->zyklus, 12) << "the other program's change stays";
        ASSERT_EQ(beiseite.size(), 1);
        // The documents are kept as JSON text inside JSON, so their quotes carry a backslash in
        // the file.
        EXPECT_TRUE(inhalt(dir.filePath(beiseite.first())).contains("\\\"zyklus\\\":9"));
        EXPECT_TRUE(hinweisEnthaelt(dir.filePath(beiseite.first())));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, AmEndeGesperrt,
    ::testing::Values(AmEnde{"Unveraendert", [](const QString&) { return nullptr; }, true},
                      AmEnde{"AndersGeschrieben",
                             [](const QString& pfad) {
                                 Config c = Config::create();
                                 // 12 differs from both the stored 7 and the pending 9, so the
                                 // result shows whose value won.
                                 c.zyklus = 12;
                                 Fremd(pfad).sql("UPDATE ConfigDB SET jsonConfig = '" +
                                                 c.toJson().dump() + "'");
                                 return std::unique_ptr<Fremd>();
                             },
                             false},
                      AmEnde{"NochGesperrt",
                             [](const QString& pfad) {
                                 auto f = std::make_unique<Fremd>(pfad);
                                 // The next start can read the store but not write to it.
                                 f->sql("BEGIN IMMEDIATE");
                                 return f;
                             },
                             true}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that could not read the store at its start writes nothing over it,
// not even at its end or through the next start: what it changed was made
// from defaults.
TEST_F(Robust, ARunThatCouldNotReadWritesNothingOverTheStore) {
    globals::config->zyklus = 7;
    globals::daciaAnmeldedaten->vin = QStringLiteral("VF1AG000012345678");
    warte(speicherDaten(QStringLiteral("config")));
    warte(speicherDaten(QStringLiteral("daciaAnmeldedaten")));
    neuerLauf();
    // Opens a new connection at each call and returns both documents as two rows, so one
    // comparison covers the settings and the login.
    const auto gespeichert = [&] {
        return Fremd(pfad()).spalte(
            "SELECT jsonConfig FROM ConfigDB UNION ALL SELECT jsonDaciaAnmeldedaten FROM "
            "DaciaAnmeldedatenDB");
    };
    const QStringList vorher = gespeichert();
    std::vector<Ereignis> gemeldet;
    // Set after the new run has begun, so the list holds the reports of that run.
    setzeEreignisempfaenger([&](Ereignis e, const QString&) { gemeldet.push_back(e); });
    {
        Fremd f(pfad());
        // In WAL mode, readers get past an exclusive transaction. With a rollback journal they are
        // shut out too, which is what makes the store unreadable here.
        f.sql("PRAGMA journal_mode=DELETE");
        f.sql("BEGIN EXCLUSIVE");
        warte(ladeDaten(QStringLiteral("config")));
        warte(ladeDaten(QStringLiteral("daciaAnmeldedaten")));
        EXPECT_EQ(globals::config->zyklus, Config::create().zyklus) << "nothing could be read";
        EXPECT_TRUE(DBservice::nurLesbar());
        EXPECT_TRUE(hinweisEnthaelt(QStringLiteral("gesperrt")));
        // Two loads failed, but the state is reported once.
        EXPECT_EQ(gemeldet, std::vector<Ereignis>{Ereignis::speicherNurLesbar});
        // This record was built from defaults and lacks the stored `vin`; writing it would wipe
        // out the login in the store.
        globals::daciaAnmeldedaten->id_token = QStringLiteral("neu");
        warte(speicherDaten(QStringLiteral("daciaAnmeldedaten")));
        warte(insertElement(QStringLiteral("Programmneustart")));
    }
    // The lock is gone; the run still writes nothing, and keeps its changes aside.
    warte(speicherDaten(QStringLiteral("arbeitsdaten")));
    // The lock is already gone, so it is the failed read at the start, not the lock, that keeps
    // the close from writing.
    EXPECT_EQ(DBservice::schliessen(), Schlussstand::beiseitegelegt);
    EXPECT_EQ(gespeichert(), vorher);

    neuerLauf();
    warte(ladeDaten(QStringLiteral("config")));
    warte(ladeDaten(QStringLiteral("daciaAnmeldedaten")));
    EXPECT_EQ(globals::config->zyklus, 7);
    EXPECT_EQ(globals::daciaAnmeldedaten->vin, "VF1AG000012345678");
    // The start that found the kept changes has left both documents exactly as they were.
    EXPECT_EQ(gespeichert(), vorher);
    EXPECT_FALSE(QFileInfo::exists(zurueckgelegt()));
    ASSERT_EQ(nichtUebernommen().size(), 1) << "kept for the user, never applied";
    EXPECT_TRUE(hinweisEnthaelt(dir.filePath(nichtUebernommen().first())));
}

// ---- One instance per store ------------------------------------------------

TEST_F(Robust, SecondInstanceIsRefusedAndWritesNothing) {
    const QString sperrdatei = InstanzSperre::dateiPfad(dir.path());
    // Returns 0 if the other process got the lock and 1 if it was refused; `-n` makes `flock` give
    // up at once instead of waiting.
    const auto anderesProgramm = [&] {
        // flock(1): a process of its own asking for the same lock.
        return QProcess::execute(QStringLiteral("flock"),
                                 {QStringLiteral("-n"), sperrdatei, QStringLiteral("true")});
    };
    {
        InstanzSperre erste(dir.path());
        ASSERT_TRUE(erste.gehalten());
        // A second object is refused even within the same process.
        EXPECT_FALSE(InstanzSperre(dir.path()).gehalten());
        EXPECT_FALSE(sperreInstanz(dir.path()));
        // The tool may not be installed; the checks inside the process run regardless.
        if (!QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty()) {
            EXPECT_EQ(anderesProgramm(), 1);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(pfad())) << "the refused start wrote no store";

    // The first object went out of scope above and released its lock, so the process can now take
    // it.
    EXPECT_TRUE(sperreInstanz(dir.path()));
    EXPECT_TRUE(sperreInstanz(dir.path())) << "the process holds it already";
    // Asking again through `sperreInstanz` succeeds, but a separate lock object still counts as a
    // second instance.
    EXPECT_FALSE(InstanzSperre(dir.path()).gehalten());
    if (!QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty()) {
        EXPECT_EQ(anderesProgramm(), 1);
        // The reset stands for the end of the process and has to give the lock back, or the next
        // start would be refused.
        globals::reset();
        EXPECT_EQ(anderesProgramm(), 0) << "released with the process";
    }
}

}  // namespace
