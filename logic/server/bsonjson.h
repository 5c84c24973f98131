#pragma once

#include <bson/bson.h>
#include <optional>

#include "core/json.h"
#include "server/mongohuelle.h"

namespace mongo {

// The JSON document as BSON, keys in their order; integers stay integers and
// reals stay reals. Null when the document cannot be written as BSON.
Bson alsBson(const Json& dokument);

// A document from the server, read as outside input through the one JSON
// reader: larger than that reader's cap, too deeply nested or no object gives none.
std::optional<Json> alsJson(const bson_t& dokument);

}  // namespace mongo
