#pragma once

#include "records/jsonleser.h"

// Start and stop requests placed from outside the cycle (by another writer of
// the shared store). The stored form always carries false: a request is
// taken once.
struct Extern {
    bool ladenStart = false;
    bool ladenStop = false;

    static Extern create() { return {}; }
    static Extern fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const Extern&) const = default;
};
