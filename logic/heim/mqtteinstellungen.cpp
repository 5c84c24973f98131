/*
 * Loads, checks, edits and stores the settings of the MQTT link as one JSON file in the documents
 * folder. lade() starts from the struct's defaults, lays the well-typed values of the file over
 * them, then runs fehler() and switches the link off when that finds something. setze() changes a
 * single value from text and checks only switches and the port. speichere() writes the values as
 * they are, so a caller that needs usable settings asks fehler() first.
 */
#include "heim/mqtteinstellungen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/json.h"

namespace {

constexpr qint64 maxDateiGroesse = 64 * 1024;

// ziel is written only when the word is known: " TRUE " switches on, while "maybe" returns false
// and leaves the setting as it was.
bool alsSchalter(const QString& wert, bool& ziel) {
    const QString w = wert.trimmed().toLower();
    if (w == QLatin1String("on") || w == QLatin1String("true") || w == QLatin1String("1") ||
        w == QLatin1String("yes")) {
        ziel = true;
        return true;
    }
    if (w == QLatin1String("off") || w == QLatin1String("false") || w == QLatin1String("0") ||
        w == QLatin1String("no")) {
        ziel = false;
        return true;
    }
    return false;
}

// A value of the wrong type counts as absent: "host": 5 yields vorgabe, so one bad entry does not
// cost the rest of the file.
QString text(const Json& j, const char* name, const QString& vorgabe) {
    const auto it = j.find(name);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                            : vorgabe;
}

bool schalter(const Json& j, const char* name, bool vorgabe) {
    const auto it = j.find(name);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : vorgabe;
}

}  // namespace

QString MqttEinstellungen::dateiPfad(const QString& dokumente) {
    return QDir(dokumente).filePath(QStringLiteral("kelvaro-mqtt.json"));
}

MqttEinstellungen MqttEinstellungen::lade(const QString& dokumente, QString* fehler) {
    MqttEinstellungen e;
    QFile f(dateiPfad(dokumente));
    // A missing file is no error: the defaults come back and the caller's text stays untouched.
    if (!f.exists()) {
        return e;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler) {
            *fehler = f.errorString();
        }
        return e;
    }
    // One byte past the limit is read, so a longer file arrives as 65537 bytes and exceeds the
    // limit given to liesJson, instead of being cut to a size that fits.
    const QByteArray inhalt = f.read(maxDateiGroesse + 1);
    const auto j =
        liesJson(std::string_view(inhalt.constData(), size_t(inhalt.size())), maxDateiGroesse);
    if (!j || !j->is_object()) {
        if (fehler) {
            *fehler = QStringLiteral("not a JSON object");
        }
        return e;
    }
    e.an = schalter(*j, "enabled", e.an);
    e.host = text(*j, "host", e.host);
    if (const auto it = j->find("port"); it != j->end() && it->is_number_integer()) {
        // Clamped to one step outside the valid range, so the number fits an int and still fails
        // fehler(): 70000 becomes 65536, -5 becomes 0.
        e.port = int(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, 65536));
    }
    e.tls = schalter(*j, "tls", e.tls);
    e.caDatei = text(*j, "cafile", e.caDatei);
    e.benutzer = text(*j, "user", e.benutzer);
    e.passwort = text(*j, "password", e.passwort);
    e.praefix = text(*j, "prefix", e.praefix);
    e.haErkennung = schalter(*j, "discovery", e.haErkennung);
    if (const auto f2 = e.fehler()) {
        if (fehler) {
            *fehler = f2->text();
        }
        // Only the switch is taken back; the other values stay as read, so they can still be shown
        // and corrected.
        e.an = false;
    }
    return e;
}

bool MqttEinstellungen::speichere(const QString& dokumente, QString* fehler) const {
    Json j = Json::object();
    j["enabled"] = an;
    j["host"] = host.toStdString();
    j["port"] = port;
    j["tls"] = tls;
    j["cafile"] = caDatei.toStdString();
    j["user"] = benutzer.toStdString();
    j["password"] = passwort.toStdString();
    j["prefix"] = praefix.toStdString();
    j["discovery"] = haErkennung;
    const std::string inhalt = j.dump(2) + '\n';

    // The old file stays until commit() succeeds. A failing step skips those after it, and the
    // destructor then discards the unfinished file.
    QSaveFile f(dateiPfad(dokumente));
    // Owner-only before the password is in it: the new file replaces the
    // old one only once it is complete.
    const bool ok = f.open(QIODevice::WriteOnly) &&
                    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                    f.write(inhalt.data(), qint64(inhalt.size())) == qint64(inhalt.size()) &&
                    f.commit();
    if (!ok && fehler) {
        *fehler = f.errorString();
    }
    return ok;
}

// The checks run in order and the first failure is returned, so several problems come to light one
// after another.
std::optional<MqttGrund> MqttEinstellungen::fehler() const {
    using Art = MqttGrund::Art;
    if (host.trimmed().isEmpty()) {
        return MqttGrund{Art::keinHost, {}};
    }
    if (port < 1 || port > 65535) {
        return MqttGrund{Art::portUngueltig, {}};
    }
    if (praefix.isEmpty() || praefix.contains(QLatin1Char('#')) ||
        praefix.contains(QLatin1Char('+')) || praefix.startsWith(QLatin1Char('/')) ||
        praefix.endsWith(QLatin1Char('/')) || praefix.size() > 100) {
        return MqttGrund{Art::praefixUngueltig, {}};
    }
    // The CA path counts only with TLS on, and an empty one passes because it stands for the
    // system's CAs.
    if (tls && !caDatei.isEmpty() && !QFileInfo(caDatei).isFile()) {
        return MqttGrund{Art::keineCaDatei, caDatei};
    }
    return std::nullopt;
}

std::optional<MqttGrund> MqttEinstellungen::setze(const QString& schluessel, const QString& wert) {
    using Art = MqttGrund::Art;
    const QString k = schluessel.trimmed().toLower();
    auto schalterWert = [&](bool& ziel) -> std::optional<MqttGrund> {
        if (!alsSchalter(wert, ziel)) {
            return MqttGrund{Art::schalterwert, k};
        }
        return std::nullopt;
    };
    if (k == QLatin1String("enabled")) {
        return schalterWert(an);
    }
    if (k == QLatin1String("tls")) {
        return schalterWert(tls);
    }
    if (k == QLatin1String("discovery")) {
        return schalterWert(haErkennung);
    }
    if (k == QLatin1String("host")) {
        host = wert.trimmed();
    } else if (k == QLatin1String("port")) {
        bool ok = false;
        // Parsed into a local first: "18x" or "70000" is refused and the old port stays.
        const int p = wert.trimmed().toInt(&ok);
        if (!ok || p < 1 || p > 65535) {
            return MqttGrund{Art::portUngueltig, {}};
        }
        port = p;
    } else if (k == QLatin1String("cafile")) {
        // Made absolute against the current directory, so the stored path still names the same
        // file when a process starts elsewhere.
        caDatei = wert.isEmpty() ? QString() : QFileInfo(wert).absoluteFilePath();
    } else if (k == QLatin1String("user")) {
        // User and password are taken unchanged, as a space at either end may belong to them.
        benutzer = wert;
    } else if (k == QLatin1String("password")) {
        passwort = wert;
    } else if (k == QLatin1String("prefix")) {
        // Wildcards, outer slashes and length are left to fehler(); here any text is taken.
        praefix = wert.trimmed();
    } else {
        return MqttGrund{Art::unbekannterSchluessel, schluessel};
    }
    return std::nullopt;
}

QString MqttEinstellungen::beschreibung() const {
    const auto ja = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    // All nine values go into one arg() call, which replaces in a single pass: a "%3" inside the
    // host is not mistaken for a placeholder.
    return QStringLiteral(
               "enabled: %1\nhost: %2\nport: %3\ntls: %4\ncafile: %5\nuser: %6\n"
               "password: %7\nprefix: %8\ndiscovery: %9\n")
        .arg(ja(an), host, QString::number(port), ja(tls),
             caDatei.isEmpty() ? QStringLiteral("(system)") : caDatei, benutzer,
             passwort.isEmpty() ? QStringLiteral("(none)") : QStringLiteral("(set)"), praefix,
             ja(haErkennung));
}
