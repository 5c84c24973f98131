/*
 * Converts between Json and BSON by way of JSON text in both directions.
 */
#include "server/bsonjson.h"

#include <string>

namespace mongo {

Bson alsBson(const Json& dokument) {
    // Invalid UTF-8 is replaced, since dump would otherwise throw.
    const std::string text = dokument.dump(-1, ' ', false, Json::error_handler_t::replace);
    bson_error_t fehler;
    return Bson(bson_new_from_json(reinterpret_cast<const uint8_t*>(text.data()),
                                   ssize_t(text.size()), &fehler));
}

std::optional<Json> alsJson(const bson_t& dokument) {
    // Checked before the conversion, so an oversized document is never expanded into text.
    if (dokument.len > maxJsonGroesse) {
        return std::nullopt;
    }
    size_t laenge = 0;
    char* text = bson_as_relaxed_extended_json(&dokument, &laenge);
    if (text == nullptr) {
        return std::nullopt;
    }
    // The driver's buffer is copied and freed before the returns below can leave.
    const std::string kopie(text, laenge);
    bson_free(text);
    std::optional<Json> j = liesJson(kopie);
    if (!j || !j->is_object()) {
        return std::nullopt;
    }
    return j;
}

}  // namespace mongo
