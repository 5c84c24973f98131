#pragma once

#include <bson/bson.h>
#include <optional>

#include "jsonleser.h"
#include "mongohuelle.h"

namespace mongo {

// Largest server document that is read at all. A record document is a few
// kilobytes; the statistics of many years stay far below this.
inline constexpr uint32_t maxDokumentGroesse = 4 * 1024 * 1024;

// The JSON document as BSON, keys in their order; integers stay integers and
// reals stay reals. Null when the document cannot be written as BSON.
Bson alsBson(const Json& dokument);

// A document from the server, read as outside input: too large, too deeply
// nested or not JSON at all gives none.
std::optional<Json> alsJson(const bson_t& dokument);

}  // namespace mongo
