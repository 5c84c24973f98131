#include "dienst/statusausgabe.h"

#include <sqlite3.h>
#include <QFileInfo>
#include <optional>
#include <string>

#include "core/json.h"
#include "records/batterystatus.h"
#include "records/config.h"
#include "records/ladeklimakonfig.h"
#include "state/globals.h"
#include "store/dbservice.h"

namespace {

class Lesezugang {
  public:
    explicit Lesezugang(const QString& pfad) {
        // Read-only: a running program's writes are never disturbed, and a
        // file that is no store is left as it is.
        if (sqlite3_open_v2(QFileInfo(pfad).absoluteFilePath().toUtf8().constData(), &db_,
                            SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db_, 1000);
            // Opening is lazy; the first read finds out whether this is a store at all.
            ok_ = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                               nullptr) == SQLITE_OK;
        }
        if (!ok_) {
            fehler_ =
                db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        }
    }
    ~Lesezugang() { sqlite3_close(db_); }
    Lesezugang(const Lesezugang&) = delete;
    Lesezugang& operator=(const Lesezugang&) = delete;

    bool ok() const { return ok_; }
    const QString& fehler() const { return fehler_; }

    // The record of a collection's document (id 1, as the program writes
    // it); none when there is none, when it cannot be read now, or when the
    // record's reader would not keep all of it (it fell back to defaults):
    // a default is no value the program ever received.
    template <class T>
    std::optional<T> lies(const Sammlung& s) {
        const std::string sql =
            std::string("SELECT \"") + s.spalte + "\" FROM \"" + s.name + "\" WHERE id = 1";
        sqlite3_stmt* st = nullptr;
        std::optional<T> r;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const int laenge = sqlite3_column_bytes(st, 0);
            if (text) {
                if (auto json = liesJson(std::string_view(text, size_t(laenge)))) {
                    T record = ausDokument<T>(*json);
                    if (bewahrt(*json, record.toJson())) {
                        r = std::move(record);
                    }
                }
            }
        }
        sqlite3_finalize(st);
        return r;
    }

  private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
    QString fehler_;
};

QString zeit(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("never");
}

QString stecker(int status, bool laedt) {
    if (status == 3) {
        // The car cannot tell; charging shows that it is plugged in.
        return laedt ? QStringLiteral("plugged in") : QStringLiteral("unknown");
    }
    if (status >= 1) {
        return QStringLiteral("plugged in");
    }
    if (status == 0) {
        return QStringLiteral("not plugged in");
    }
    return status == -1 ? QStringLiteral("error") : QStringLiteral("unknown");
}

QString programm(const LadeKlimaKonfig& k, const Config& c) {
    QString text;
    switch (k.ladeProgrammArt) {
        case LadeProgrammArt::Kein_Programm:
            return QStringLiteral("none");
        case LadeProgrammArt::Beginnen_am:
            text = QStringLiteral("start at ") + zeit(k.ladenDatumZeit);
            break;
        case LadeProgrammArt::Beenden_am:
            text = QStringLiteral("ready by ") + zeit(k.ladenDatumZeit);
            break;
        case LadeProgrammArt::Beenden80_am:
            text = QStringLiteral("%1 % at once, ready by %2")
                       .arg(c.beendenXAm)
                       .arg(zeit(k.ladenDatumZeit));
            break;
    }
    return k.wiederholungLadeprogramm ? text + QStringLiteral(", daily") : text;
}

}  // namespace

int statusAusgeben(const QString& dokumente, QTextStream& aus, QTextStream& fehler) {
    globals::appDocumentsPath = dokumente;
    const QString pfad = DBservice::dateiPfad();
    if (!QFileInfo(pfad).isFile()) {
        fehler << "kelvaro: no store at " << pfad << Qt::endl;
        return 2;
    }
    Lesezugang zugang(pfad);
    if (!zugang.ok()) {
        fehler << "kelvaro: cannot read the store " << pfad << ": " << zugang.fehler() << Qt::endl;
        return 2;
    }
    const auto b = zugang.lies<BatteryStatus>(sammlungen::BatteryStatusDB);
    const auto k = zugang.lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
    const auto c = zugang.lies<Config>(sammlungen::ConfigDB);
    if (!b && !k && !c) {
        fehler << "kelvaro: the store " << pfad << " holds no readable records" << Qt::endl;
        return 2;
    }

    const QString unbekannt = QStringLiteral("unknown");
    const auto wenn = [&](bool bekannt, const auto& wert) {
        return bekannt ? QString(wert()) : unbekannt;
    };
    aus << "battery: "
        << wenn(b.has_value(), [&] { return QStringLiteral("%1 %").arg(b->batteryLevel); }) << '\n'
        << "range: "
        << wenn(b.has_value(), [&] { return QStringLiteral("%1 km").arg(b->batteryAutonomy); })
        << '\n'
        // "plugged in" may come from the charging state when the car cannot tell.
        << "plug: "
        << wenn(b && (k || b->plugStatus != 3),
                [&] { return stecker(b->plugStatus, k && k->charging); })
        << '\n'
        << "charging: "
        << wenn(k.has_value(), [&] { return QString::fromLatin1(k->charging ? "yes" : "no"); })
        << '\n'
        << "limit: "
        << wenn(c.has_value(), [&] { return QStringLiteral("%1 %").arg(c->ladebegrenzung); })
        << '\n'
        << "programme: "
        << wenn(k && (c || k->ladeProgrammArt != LadeProgrammArt::Beenden80_am),
                [&] { return programm(*k, c.value_or(Config::create())); })
        << '\n'
        << "last query: " << wenn(k.has_value(), [&] { return zeit(k->letzteAbfrage); }) << '\n'
        << "last contact: " << wenn(k.has_value(), [&] { return zeit(k->letzterKontakt); })
        << Qt::endl;
    return 0;
}
