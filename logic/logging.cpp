/*
 * Keeps the connection log: reads and writes its JSON form, puts new lines in front and cuts old
 * ones from the end. insertElement changes the registry's log and then has it saved under its key.
 */
#include "logging.h"

#include "ausgabe.h"
#include "clock.h"
#include "datumzeit.h"
#include "globals.h"
#include "speicherdaten.h"

Logging Logging::fromJson(const Json& j) {
    Logging l;
    const auto it = j.is_object() ? j.find("verbindungen") : j.end();
    if (it == j.end() || !it->is_array()) {
        return l;
    }
    for (const Json& zeile : *it) {
        if (!zeile.is_string()) {
            // One entry that is not text discards the lines read so far as well.
            return create();
        }
        l.verbindungen.append(QString::fromStdString(zeile.get_ref<const std::string&>()));
    }
    return l;
}

Json Logging::toJson() const {
    Json zeilen = Json::array();
    for (const QString& z : verbindungen) {
        zeilen.push_back(utf8(z));
    }
    return Json{{"id", 1}, {"verbindungen", std::move(zeilen)}};
}

QCoro::Task<> Logging::insertElement(QString text) {
    ausgabe(QStringLiteral("Logging Insert ") + text);
    const auto log = globals::logging.get();
    const QDateTime t = jetzt();
    const QString zeile = datumzeit::format(t, datumzeit::logZeile) + QLatin1Char(' ') + text;
    // The opening line also guarantees that first() below has an element to compare.
    if (log->verbindungen.isEmpty()) {
        log->verbindungen.prepend(datumzeit::format(t, datumzeit::logSekunden) +
                                  QStringLiteral(" Log beginnt"));
    }
    if (log->verbindungen.first() == zeile) {
        co_return;
    }
    log->verbindungen.prepend(zeile);
    log->deleteLastelement();
    co_await speicherDaten(QStringLiteral("logging"));
}

void Logging::deleteLastelement() {
    const qsizetype grenze = globals::config->loglaenge;
    // Loops because a merge or a lowered limit can leave several lines too many. The empty check
    // ends the loop under a negative limit.
    while (verbindungen.size() > grenze && !verbindungen.isEmpty()) {
        verbindungen.removeLast();
    }
}
