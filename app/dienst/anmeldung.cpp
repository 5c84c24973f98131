/*
 * Checks the four login entries, carries them to and from JSON, and runs the test login that
 * stores them. ausJson hands out only entries that pass gueltig. anmeldenUndSpeichern works on a
 * copy first and changes the registry's record only after the login succeeded.
 */
#include "dienst/anmeldung.h"

#include <QRegularExpression>
#include <memory>

#include "cycle/programmlauf.h"
#include "state/globals.h"

const QStringList& anmeldeLaender() {
    static const QStringList laender{QStringLiteral("AT"), QStringLiteral("DE"),
                                     QStringLiteral("SE"), QStringLiteral("GB"),
                                     QStringLiteral("IT")};
    return laender;
}

bool vinGueltig(const QString& vin) {
    static const QRegularExpression muster(QStringLiteral("^[A-Za-z0-9]{1,17}$"));
    return muster.match(vin).hasMatch();
}

// Lengths count UTF-16 units, and the country must match the list exactly: "DE" passes, "de" does
// not.
bool Zugangsdaten::gueltig() const {
    return !daciaName.isEmpty() && daciaName.size() <= maxLoginName && !daciaPasswort.isEmpty() &&
           daciaPasswort.size() <= maxPasswort && vinGueltig(vin) &&
           anmeldeLaender().contains(country);
}

// The vin travels under the key "fin"; ausJson reads the same four keys, so both must change
// together.
Json Zugangsdaten::alsJson() const {
    return Json{{"daciaName", daciaName.toStdString()},
                {"daciaPasswort", daciaPasswort.toStdString()},
                {"fin", vin.toStdString()},
                {"country", country.toStdString()}};
}

std::optional<Zugangsdaten> Zugangsdaten::ausJson(const Json& j) {
    const auto text = [&j](const char* name) -> std::optional<QString> {
        const auto it = j.find(name);
        if (it == j.end() || !it->is_string()) {
            return std::nullopt;
        }
        return QString::fromStdString(it->get<std::string>());
    };
    if (!j.is_object()) {
        return std::nullopt;
    }
    const auto name = text("daciaName");
    const auto passwort = text("daciaPasswort");
    const auto vin = text("fin");
    const auto land = text("country");
    if (!name || !passwort || !vin || !land) {
        return std::nullopt;
    }
    Zugangsdaten z{*name, *passwort, *vin, *land};
    if (!z.gueltig()) {
        return std::nullopt;
    }
    return z;
}

// The entries are taken by value, so they live in the coroutine across its waits; lauf is only a
// reference and must outlive the task.
QCoro::Task<Anmeldeausgang> anmeldenUndSpeichern(Programmlauf& lauf, Zugangsdaten z) {
    auto kopie = std::make_shared<DaciaAnmeldedaten>(globals::daciaAnmeldedaten->copy());
    kopie->daciaName = z.daciaName;
    kopie->daciaPasswort = z.daciaPasswort;
    kopie->vin = z.vin;
    kopie->country = z.country;
    QCoro::Task<Erwartet<QString, QString>> anmeldung = lauf.anmeldungTesten(kopie);
    const Erwartet<QString, QString> ergebnis = co_await std::move(anmeldung);
    Anmeldeausgang ausgang;
    // Without a result the optional stays empty. It then also differs from "ok", so the test below
    // ends this case like a refused login.
    if (ergebnis) {
        ausgang.ergebnis = *ergebnis;
    }
    if (ausgang.ergebnis != QLatin1String("ok")) {
        co_return ausgang;
    }
    // What the cycle changed of the record meanwhile (the login server in
    // force, say) stays; the entries and the session are the new login's.
    QCoro::Task<Befehlsausgang> gespeichert =
        lauf.aendere<DaciaAnmeldedaten>([neu = *kopie](DaciaAnmeldedaten& d) {
            // Copied one by one, since assigning the whole record would overwrite its other fields
            // with the older copy's.
            d.daciaName = neu.daciaName;
            d.daciaPasswort = neu.daciaPasswort;
            d.vin = neu.vin;
            d.country = neu.country;
            d.accountId = neu.accountId;
            d.id_token = neu.id_token;
            d.tokenTime = neu.tokenTime;
        });
    // The result stays "ok" even when the change fails, so a caller has to look at gespeichert as
    // well.
    ausgang.gespeichert = (co_await std::move(gespeichert)).has_value();
    co_return ausgang;
}
