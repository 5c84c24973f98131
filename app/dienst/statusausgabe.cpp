/*
 * Prints the store's current records as "key: value" lines or as one JSON object. Three records
 * are read, each of which may be missing, and turned into a list of facts that holds the wording
 * for both forms side by side. Only the last step looks at the requested form, so the two outputs
 * cannot differ in which facts are known. A fact whose record is missing still appears, as
 * "unknown" or null.
 */
#include "dienst/statusausgabe.h"

#include <QFileInfo>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "dienst/lesezugang.h"
#include "records/batterystatus.h"
#include "records/config.h"
#include "records/ladeklimakonfig.h"
#include "state/globals.h"
#include "store/dbservice.h"

namespace {

// An invalid time reads "never"; in the JSON form that is the string "never" too, not null.
QString zeit(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("never");
}

// The test for 3 has to come before the one for 1 and above, which would otherwise report it as
// plugged in. So 1 and 2 give "plugged in", 0 "not plugged in", -1 "error" and anything lower
// "unknown".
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

// Only the Beenden80_am case reads the settings: with beendenXAm at 80 the text starts "80 % at
// once, ready by". No programme returns early, so it never gets ", daily" appended.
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

// A JSON string; the texts here are the program's own, yet a quote or a
// control character must never break the object.
QString jsonText(const QString& text) {
    QString r = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            r += QLatin1Char('\\');
            r += c;
        } else if (c.unicode() < 0x20) {
            r += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        } else {
            r += c;
        }
    }
    return r + QLatin1Char('"');
}

// One fact: its line's key and text, and its JSON key and value; both
// "unknown" and null when no readable record tells it.
struct Fakt {
    const char* zeile;
    const char* json;
    std::optional<QString> text;
    std::optional<QString> jsonWert;
};

}  // namespace

// Returns 2 with a message on `fehler`, and nothing on `aus`, when there is no store file, it
// cannot be read or none of the three records is readable. One readable record is enough for 0.
int statusAusgeben(const QString& dokumente, QTextStream& aus, QTextStream& fehler,
                   Statusform form) {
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

    const auto zahl = [](auto wert) { return QString::number(wert); };
    const auto textWert = [](const QString& t) { return jsonText(t); };
    std::vector<Fakt> fakten;
    // `text` and `wert` are called only when `bekannt` is true. That is why the callers' lambdas
    // may dereference b, k and c unchecked: each condition passed here must cover every record its
    // lambdas use.
    const auto fakt = [&](const char* zeile, const char* jsonName, bool bekannt, const auto& text,
                          const auto& wert) {
        fakten.push_back({zeile, jsonName, bekannt ? std::optional(QString(text())) : std::nullopt,
                          bekannt ? std::optional(QString(wert())) : std::nullopt});
    };
    // A report of the car carries the car's time; the record's default carries
    // the epoch and was never received.
    const bool bericht = b && b->timestamp.isValid() && b->timestamp.toSecsSinceEpoch() > 0;
    fakt(
        "battery", "battery", bericht, [&] { return QStringLiteral("%1 %").arg(b->batteryLevel); },
        [&] { return zahl(b->batteryLevel); });
    fakt(
        "range", "range", bericht, [&] { return QStringLiteral("%1 km").arg(b->batteryAutonomy); },
        [&] { return zahl(b->batteryAutonomy); });
    // "plugged in" may come from the charging state when the car cannot tell.
    const QString steckt =
        bericht && (k || b->plugStatus != 3) ? stecker(b->plugStatus, k && k->charging) : QString();
    // `steckt` is empty without a report, or when the status is 3 and no charging state could be
    // read. "unknown" is turned into a missing fact here, so that JSON says null: status 3 while
    // charging gives "plugged in", status 3 otherwise gives null.
    fakt(
        "plug", "plug", !steckt.isEmpty() && steckt != QLatin1String("unknown"),
        [&] { return steckt; }, [&] { return textWert(steckt); });
    // The flag lies in k, but counts only once the car has reported; before that it would be a
    // mere default "no".
    fakt(
        "charging", "charging", k && bericht,
        [&] { return QString::fromLatin1(k->charging ? "yes" : "no"); },
        [&] { return QString::fromLatin1(k->charging ? "true" : "false"); });
    fakt(
        "limit", "limit", c.has_value(),
        [&] { return QStringLiteral("%1 %").arg(c->ladebegrenzung); },
        [&] { return zahl(c->ladebegrenzung); });
    // Settings are needed only for Beenden80_am. For the other kinds the default Config passed
    // below is never looked at.
    const bool programmBekannt = k && (c || k->ladeProgrammArt != LadeProgrammArt::Beenden80_am);
    const QString programmText =
        programmBekannt ? programm(*k, c.value_or(Config::create())) : QString();
    fakt(
        "programme", "programme", programmBekannt, [&] { return programmText; },
        [&] { return textWert(programmText); });
    // Needs no report from the car, unlike the last contact below.
    fakt(
        "last query", "last_query", k.has_value(), [&] { return zeit(k->letzteAbfrage); },
        [&] { return textWert(zeit(k->letzteAbfrage)); });
    fakt(
        "last contact", "last_contact", k && bericht, [&] { return zeit(k->letzterKontakt); },
        [&] { return textWert(zeit(k->letzterKontakt)); });

    // The values go out as they are: numbers, true and false bare, texts already quoted by
    // jsonText().
    if (form == Statusform::json) {
        aus << '{';
        for (size_t i = 0; i < fakten.size(); ++i) {
            aus << (i ? ", " : "") << jsonText(QString::fromLatin1(fakten[i].json)) << ": "
                << fakten[i].jsonWert.value_or(QStringLiteral("null"));
        }
        aus << '}' << Qt::endl;
        return 0;
    }
    for (const Fakt& f : fakten) {
        aus << f.zeile << ": " << f.text.value_or(QStringLiteral("unknown")) << '\n';
    }
    // The lines end in '\n', which does not flush, so the text is pushed out before returning.
    aus.flush();
    return 0;
}
