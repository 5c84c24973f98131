/*
 * Stores the log lines as a JSON array and trims them from the end. Reading does without
 * JsonLeser: a missing or wrong list simply gives an empty log.
 */
#include "records/logging.h"

Logging Logging::fromJson(const Json& j) {
    Logging l;
    const auto it = j.is_object() ? j.find("verbindungen") : j.end();
    if (it == j.end() || !it->is_array()) {
        return l;
    }
    for (const Json& zeile : *it) {
        if (!zeile.is_string()) {
            // One entry that is no text discards the lines already read as well.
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

void Logging::deleteLastelement(int grenze) {
    // The isEmpty test matters for a negative limit, where the size comparison alone would stay
    // true on an empty list.
    while (verbindungen.size() > grenze && !verbindungen.isEmpty()) {
        verbindungen.removeLast();
    }
}
