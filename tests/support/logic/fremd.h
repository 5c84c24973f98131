// Another program's connection to the store file, as the sqlite3 tool would
// open it. In the test process its locks are this process's own, never the
// program's.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFile>
#include <QString>
#include <QStringList>
#include <string>

struct Fremd {
    sqlite3* db = nullptr;

    explicit Fremd(const QString& pfad) {
        sqlite3_open(QFile::encodeName(pfad).constData(), &db);
        sqlite3_busy_timeout(db, 5000);
    }
    ~Fremd() { sqlite3_close(db); }
    Fremd(const Fremd&) = delete;
    Fremd& operator=(const Fremd&) = delete;

    void sql(const std::string& s) {
        char* meldung = nullptr;
        ASSERT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, &meldung), SQLITE_OK)
            << s << ": " << (meldung ? meldung : "");
    }

    // The rows of one column, in rowid order; empty when the table is missing.
    QStringList spalte(const std::string& abfrage) {
        QStringList werte;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, abfrage.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                werte << QString::fromUtf8(z ? z : "");
            }
        }
        sqlite3_finalize(st);
        return werte;
    }

    // Every row of every table, "table id:text" with the values quoted: what
    // the store holds, to compare before and after.
    QStringList alles() {
        QStringList zeilen;
        for (const QString& tabelle :
             spalte("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            const std::string t = tabelle.toStdString();
            const std::string zweite =
                spalte("SELECT name FROM pragma_table_info('" + t + "') WHERE cid = 1")
                    .value(0)
                    .toStdString();
            for (const QString& zeile : spalte("SELECT quote(id) || ':' || quote(\"" + zweite +
                                               "\") FROM \"" + t + "\" ORDER BY id")) {
                zeilen << tabelle + QLatin1Char(' ') + zeile;
            }
        }
        return zeilen;
    }
};
