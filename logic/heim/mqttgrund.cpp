/*
 * Turns a reason into one English line by its kind, adding the detail where there is one to give.
 * MqttVerbindung also compares these lines to tell a repeated failure from a new one, so changing
 * detail within one kind counts as new there.
 */
#include "heim/mqttgrund.h"

QString MqttGrund::text() const {
    switch (art) {
        case Art::hostUnbekannt:
            return QStringLiteral("host not found");
        case Art::keineAntwort:
            return QStringLiteral("no answer from the broker");
        case Art::verweigert:
            return detail.isEmpty() ? QStringLiteral("connection refused or closed by the broker")
                                    : detail;
        case Art::zugangAbgelehnt:
        case Art::abgewiesen:
            return QStringLiteral("refused by the broker: ") + detail;
        case Art::tlsEinrichtung:
            return QStringLiteral("TLS set-up: ") + detail;
        case Art::getrennt:
            return detail.isEmpty() ? QStringLiteral("connection closed") : detail;
        // For these kinds the detail is the whole text; without one the line is empty.
        case Art::nichtErreichbar:
        case Art::tls:
        case Art::sonstiges:
            return detail;
        case Art::keinHost:
            return QStringLiteral("no broker host");
        case Art::portUngueltig:
            return QStringLiteral("port must be 1-65535");
        case Art::praefixUngueltig:
            return QStringLiteral("the topic prefix must be a topic without wildcards");
        case Art::keineCaDatei:
            return QStringLiteral("no CA file at ") + detail;
        case Art::nichtGeschrieben:
            return QStringLiteral("cannot write ") + detail;
        case Art::schalterwert:
            return detail + QStringLiteral(": on or off");
        case Art::unbekannterSchluessel:
            return QStringLiteral("unknown key ") + detail +
                   QStringLiteral(
                       " (enabled, host, port, tls, cafile, user, password, prefix, discovery)");
    }
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // can warn when a new kind has no text.
    return detail;
}
