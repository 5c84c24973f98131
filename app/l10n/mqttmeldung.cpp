/*
 * Picks the catalogue text for the kind of an MqttGrund; the caller chooses the language by the
 * catalogue it passes in, and nothing is kept between calls. Some kinds have a fixed sentence,
 * others work the reason's detail into theirs.
 */
#include "mqttmeldung.h"

#include "app_localizations.h"
#include "heim/mqttgrund.h"

QString mqttMeldung(const AppLocalizations& sp, const MqttGrund& grund) {
    using Art = MqttGrund::Art;
    const QString& d = grund.detail;
    // There is no default label, so a compiler that checks enum switches can report a kind without
    // a case; at run time such a kind would end in grund.text().
    switch (grund.art) {
        case Art::hostUnbekannt:
            return sp.mqttGrundHostUnbekannt();
        case Art::keineAntwort:
            return sp.mqttGrundKeineAntwort();
        case Art::verweigert:
            return sp.mqttGrundVerweigert();
        case Art::nichtErreichbar:
            return sp.mqttGrundNichtErreichbar();
        case Art::zugangAbgelehnt:
            return sp.mqttGrundZugangAbgelehnt();
        case Art::abgewiesen:
            // A WORT key: the detail stands between the pattern's two pieces, so an empty one
            // leaves a gap.
            return sp.mqttGrundAbgewiesen(d);
        case Art::tls:
            return sp.mqttGrundTls(d);
        case Art::tlsEinrichtung:
            return sp.mqttGrundTlsEinrichtung(d);
        case Art::getrennt:
            return sp.mqttGrundGetrennt();
        case Art::keinHost:
            return sp.mqttGrundKeinHost();
        case Art::portUngueltig:
            return sp.mqttGrundPortUngueltig();
        case Art::praefixUngueltig:
            return sp.mqttGrundPraefixUngueltig();
        case Art::keineCaDatei:
            return sp.mqttGrundKeineCaDatei(d);
        case Art::nichtGeschrieben:
            return sp.mqttGrundNichtGeschrieben(d);
        case Art::schalterwert:
            return sp.mqttGrundSchalterwert(d);
        case Art::unbekannterSchluessel:
            return sp.mqttGrundUnbekannterSchluessel(d);
        case Art::sonstiges:
            break;
    }
    // The library's or the system's own words: no text of ours says more.
    return grund.text();
}
