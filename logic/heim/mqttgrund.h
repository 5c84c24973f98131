// Why the home-automation link does not work, or why its settings are not
// taken: the kind, which the window and the terminal word in the user's
// language, and the words of the broker, the library or the system behind
// it, as they come (English).
#pragma once

#include <QString>

struct MqttGrund {
    enum class Art {
        // The connection.
        hostUnbekannt,    // the broker's name does not resolve
        keineAntwort,     // no answer in time
        verweigert,       // nobody takes connections there, or the broker closed at once
        nichtErreichbar,  // no route to the broker (`detail`: the system's words)
        zugangAbgelehnt,  // the broker refused the user or the password
        abgewiesen,       // the broker refused for another reason (`detail`)
        tls,              // the TLS handshake failed (`detail`: e.g. the certificate check)
        tlsEinrichtung,   // TLS could not be set up (`detail`)
        getrennt,         // the connection closed (`detail`: how, when the library says)
        sonstiges,        // anything else (`detail`)
        // The settings.
        keinHost,
        portUngueltig,
        praefixUngueltig,
        keineCaDatei,           // `detail`: the path named
        nichtGeschrieben,       // the settings file (`detail`: its path and the reason)
        schalterwert,           // `detail`: the key that takes on or off
        unbekannterSchluessel,  // `detail`: the key as given
    };

    Art art;
    QString detail;

    // In English, for the journal.
    QString text() const;

    bool operator==(const MqttGrund&) const = default;
};
