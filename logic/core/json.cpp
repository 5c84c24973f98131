/*
 * Admits JSON text in two steps: a cheap scan bounds size and nesting, and only then does the
 * recursive value get built. Every refusal looks the same to the caller, an empty optional.
 */
#include "core/json.h"

int jsonTiefe(std::string_view text, int grenze) {
    int tiefe = 0;
    int hoechste = 0;
    bool inText = false;
    bool maskiert = false;
    for (const char c : text) {
        // Brackets inside a string do not nest, so {"a":"[["} has depth 1; an escaped quote must
        // not end the string.
        if (inText) {
            if (maskiert) {
                maskiert = false;
            } else if (c == '\\') {
                maskiert = true;
            } else if (c == '"') {
                inText = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inText = true;
                break;
            case '[':
            case '{':
                if (++tiefe > hoechste) {
                    hoechste = tiefe;
                    if (hoechste > grenze) {
                        return hoechste;
                    }
                }
                break;
            case ']':
            case '}':
                --tiefe;
                break;
            default:
                break;
        }
    }
    return hoechste;
}

std::optional<Json> liesJson(std::string_view text, std::size_t groesse) {
    if (text.size() > groesse || jsonTiefe(text, maxJsonTiefe) > maxJsonTiefe) {
        return std::nullopt;
    }
    // With exceptions switched off, a syntax error comes back as a discarded value.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        return std::nullopt;
    }
    return j;
}
