#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <string_view>

#include "core/json.h"

// The one strict reader behind every record's fromJson. Each call reads one
// key; the first missing required key or wrong type marks the whole document
// as unusable (ok() false) and the record then falls back to its defaults.
// Optional keys take their default when absent; a null is a wrong type like any other. Integers and
// reals are told apart by how the number was written: 14 is no real, 80.0 no integer.
class JsonLeser {
  public:
    explicit JsonLeser(const Json& dokument);

    int ganzzahl(std::string_view key);
    int ganzzahl(std::string_view key, int fehlt);
    double reell(std::string_view key);
    double zahl(std::string_view key);  // any JSON number
    bool wahrheit(std::string_view key);
    bool wahrheit(std::string_view key, bool fehlt);
    QString text(std::string_view key);
    QString text(std::string_view key, const QString& fehlt);
    QDateTime zeit(std::string_view key);
    QDateTime zeit(std::string_view key, const QDateTime& fehlt);
    const Json& liste(std::string_view key);  // an array, else empty

    // "Enum.Value" texts, matched exactly; yields the value's index.
    template <size_t N>
    int aufzaehlung(std::string_view key, std::string_view name,
                    const std::array<const char*, N>& werte) {
        const QString t = text(key);
        for (size_t i = 0; i < N; ++i) {
            if (t == QString::fromUtf8(name.data(), qsizetype(name.size())) + QLatin1Char('.') +
                         QLatin1String(werte[i])) {
                return int(i);
            }
        }
        ok_ = false;
        return 0;
    }

    bool ok() const { return ok_; }
    // The key is there with a value other than null.
    bool vorhanden(std::string_view key) const;
    // The key is there at all.
    bool enthalten(std::string_view key) const;

  private:
    const Json* wert(std::string_view key);  // null pointer marks the document unusable
    const Json* optional(std::string_view key) const;

    const Json& dokument_;
    bool ok_;
};

// The JSON text form of an enumeration value.
template <size_t N>
std::string aufzaehlungText(std::string_view name, const std::array<const char*, N>& werte,
                            int index) {
    return std::string(name) + '.' + werte.at(size_t(index));
}

std::string isoText(const QDateTime& zeit);
inline std::string utf8(const QString& s) {
    return s.toStdString();
}
