#pragma once

#include <QString>
#include <optional>

#include "heim/mqttgrund.h"

// The home-automation link's settings. They belong to this installation
// alone: kept in a file of their own beside the store, owner-only like the
// store, never among the records that go to the server.
struct MqttEinstellungen {
    bool an = false;
    QString host = QStringLiteral("localhost");
    int port = 1883;
    bool tls = false;
    QString caDatei;  // empty: the system's CAs
    QString benutzer;
    QString passwort;
    QString praefix = QStringLiteral("kelvaro");
    bool haErkennung = true;

    bool operator==(const MqttEinstellungen&) const = default;

    // The file in the documents folder `dokumente`.
    static QString dateiPfad(const QString& dokumente);
    // The settings read from the file; the defaults when there is none. A file
    // that cannot be read or does not parse also gives the defaults (link
    // off), with the reason in `fehler` when asked for.
    static MqttEinstellungen lade(const QString& dokumente, QString* fehler = nullptr);
    // Written whole, mode 0600 from the first byte on; whether it was written.
    bool speichere(const QString& dokumente, QString* fehler = nullptr) const;

    // What is wrong with them, or nothing: a host, a port 1-65535, a topic
    // prefix without wildcards, a CA file that exists when one is named.
    std::optional<MqttGrund> fehler() const;

    // One "key=value" from the terminal: enabled, host, port, tls, cafile,
    // user, password, prefix, discovery. The reason when the key or value is
    // not taken.
    std::optional<MqttGrund> setze(const QString& schluessel, const QString& wert);

    // One line per key for the terminal; the password only as set or not.
    QString beschreibung() const;
};
