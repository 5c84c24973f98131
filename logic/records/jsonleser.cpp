/*
 * Reads typed values out of a JSON object and remembers in ok_ whether anything went wrong. The
 * typed readers go through wert, which fails on a missing or null key, and then check the type
 * themselves. A failed read returns a neutral value such as 0 or an empty text, so callers can
 * read all keys in a row and ask ok() once at the end. Nothing sets ok_ back to true.
 */
#include "records/jsonleser.h"

#include <limits>

#include "core/datumzeit.h"

// Keeps only a reference, so the document must outlive the reader. A document that is no object is
// unusable from the start.
JsonLeser::JsonLeser(const Json& dokument) : dokument_(dokument), ok_(dokument.is_object()) {}

bool JsonLeser::vorhanden(std::string_view key) const {
    return optional(key) != nullptr;
}

bool JsonLeser::enthalten(std::string_view key) const {
    return dokument_.is_object() && dokument_.contains(key);
}

// Treats an absent key and a null alike and leaves ok_ alone; wert adds the failure mark.
const Json* JsonLeser::optional(std::string_view key) const {
    if (!dokument_.is_object()) {
        return nullptr;
    }
    const auto it = dokument_.find(key);
    if (it == dokument_.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

const Json* JsonLeser::wert(std::string_view key) {
    const Json* w = optional(key);
    if (w == nullptr) {
        ok_ = false;
    }
    return w;
}

namespace {
bool passtInInt(const Json& w) {
    // Unsigned values are compared as unsigned first, because a very large one would turn negative
    // in int64_t and could pass the check below. For example 2147483647 fits and 2147483648 does
    // not.
    if (w.is_number_unsigned()) {
        return w.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
    }
    const auto v = w.get<std::int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}
}  // namespace

int JsonLeser::ganzzahl(std::string_view key) {
    const Json* w = wert(key);
    // The type test must come before passtInInt, which assumes an integer.
    if (w == nullptr || !w->is_number_integer() || !passtInInt(*w)) {
        ok_ = false;
        return 0;
    }
    return w->get<int>();
}

int JsonLeser::ganzzahl(std::string_view key, int fehlt) {
    // Uses enthalten, not vorhanden: an absent key gives the default, while a null reaches the
    // strict overload and fails. The other overloads with a default work the same way.
    return enthalten(key) ? ganzzahl(key) : fehlt;
}

double JsonLeser::reell(std::string_view key) {
    const Json* w = wert(key);
    if (w == nullptr || !w->is_number_float()) {
        ok_ = false;
        return 0.0;
    }
    return w->get<double>();
}

double JsonLeser::zahl(std::string_view key) {
    const Json* w = wert(key);
    if (w == nullptr || !w->is_number()) {
        ok_ = false;
        return 0.0;
    }
    return w->get<double>();
}

bool JsonLeser::wahrheit(std::string_view key) {
    const Json* w = wert(key);
    if (w == nullptr || !w->is_boolean()) {
        ok_ = false;
        return false;
    }
    return w->get<bool>();
}

bool JsonLeser::wahrheit(std::string_view key, bool fehlt) {
    return enthalten(key) ? wahrheit(key) : fehlt;
}

QString JsonLeser::text(std::string_view key) {
    const Json* w = wert(key);
    if (w == nullptr || !w->is_string()) {
        ok_ = false;
        return {};
    }
    return QString::fromStdString(w->get_ref<const std::string&>());
}

QString JsonLeser::text(std::string_view key, const QString& fehlt) {
    return enthalten(key) ? text(key) : fehlt;
}

QDateTime JsonLeser::zeit(std::string_view key) {
    const Json* w = wert(key);
    if (w == nullptr || !w->is_string()) {
        ok_ = false;
        return {};
    }
    const auto z = datumzeit::parseIso(QString::fromStdString(w->get_ref<const std::string&>()));
    // A text that does not parse as an ISO time counts as a failure, just like a wrong type.
    if (!z) {
        ok_ = false;
        return {};
    }
    return *z;
}

QDateTime JsonLeser::zeit(std::string_view key, const QDateTime& fehlt) {
    return enthalten(key) ? zeit(key) : fehlt;
}

const Json& JsonLeser::liste(std::string_view key) {
    // Static because the function returns a reference; callers can loop over the empty list after
    // a failure without a check of their own.
    static const Json leer = Json::array();
    const Json* w = wert(key);
    if (w == nullptr || !w->is_array()) {
        ok_ = false;
        return leer;
    }
    return *w;
}

std::string isoText(const QDateTime& zeit) {
    return datumzeit::iso(zeit).toStdString();
}
