// Reading the store beside a running window or service: read-only and
// without the instance lock, so that the running program's writes are never
// disturbed. For the status lines and for what a second start needs to know
// before it may write (the language, the login as it stands).
#pragma once

#include <QString>
#include <optional>

#include "records/config.h"
#include "records/daciaanmeldedaten.h"
#include "store/dbservice.h"

struct sqlite3;

class Lesezugang {
  public:
    // The store file at `pfad`; a file that is no store is left as it is.
    explicit Lesezugang(const QString& pfad);
    ~Lesezugang();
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
        const std::optional<std::string> text = dokument(s);
        if (!text) {
            return std::nullopt;
        }
        const auto json = liesJson(*text);
        if (!json) {
            return std::nullopt;
        }
        T record = ausDokument<T>(*json);
        if (!bewahrt(*json, record.toJson())) {
            return std::nullopt;
        }
        return record;
    }

  private:
    std::optional<std::string> dokument(const Sammlung& s);

    sqlite3* db_ = nullptr;
    bool ok_ = false;
    QString fehler_;
};

// The settings of the store in the documents folder `dokumente`, as far as
// they can be read now; none without a store or a readable record.
std::optional<Config> gespeicherteEinstellungen(const QString& dokumente);
std::optional<DaciaAnmeldedaten> gespeicherteAnmeldedaten(const QString& dokumente);
