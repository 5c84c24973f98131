/*
 * Fetches one stored document at a time from the SQLite file through a connection that cannot
 * write. The constructor opens the file and proves it with a first read. After that, dokument()
 * hands the raw text of row 1 to lies(), which parses it and checks it. The two free functions at
 * the end open a reader for a single record and drop it again.
 */
#include "dienst/lesezugang.h"

#include <sqlite3.h>
#include <QFileInfo>

#include "state/globals.h"

Lesezugang::Lesezugang(const QString& pfad) {
    // Read-only: a running program's writes are never disturbed, and a
    // file that is no store is left as it is.
    if (sqlite3_open_v2(QFileInfo(pfad).absoluteFilePath().toUtf8().constData(), &db_,
                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Must be set before the first read: a read that meets another connection's lock then
        // keeps trying for up to a second before it fails.
        sqlite3_busy_timeout(db_, 1000);
        // Opening is lazy; the first read finds out whether this is a store at all.
        ok_ = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
              SQLITE_OK;
    }
    if (!ok_) {
        fehler_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
    }
}

Lesezugang::~Lesezugang() {
    // Also needed after a failed open, which usually still leaves a handle; closing a null one
    // does nothing.
    sqlite3_close(db_);
}

std::optional<std::string> Lesezugang::dokument(const Sammlung& s) {
    if (!ok_) {
        return std::nullopt;
    }
    const std::string sql =
        std::string("SELECT \"") + s.spalte + "\" FROM \"" + s.name + "\" WHERE id = 1";
    sqlite3_stmt* st = nullptr;
    std::optional<std::string> r;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        // A NULL column leaves the result empty. The length is asked after the text, so that it
        // counts the bytes of the converted value.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (text) {
            r.emplace(text, size_t(sqlite3_column_bytes(st, 0)));
        }
    }
    sqlite3_finalize(st);
    return r;
}

namespace {

template <class T>
std::optional<T> gespeichert(const QString& dokumente, const Sammlung& s) {
    globals::appDocumentsPath = dokumente;
    const QString pfad = DBservice::dateiPfad();
    if (!QFileInfo(pfad).isFile()) {
        return std::nullopt;
    }
    Lesezugang zugang(pfad);
    return zugang.lies<T>(s);
}

}  // namespace

std::optional<Config> gespeicherteEinstellungen(const QString& dokumente) {
    return gespeichert<Config>(dokumente, sammlungen::ConfigDB);
}

std::optional<DaciaAnmeldedaten> gespeicherteAnmeldedaten(const QString& dokumente) {
    return gespeichert<DaciaAnmeldedaten>(dokumente, sammlungen::DaciaAnmeldedatenDB);
}
