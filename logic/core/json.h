#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

using Json = nlohmann::ordered_json;

// Far above any real document or answer; deeper input is refused before it
// is parsed, so that neither parsing nor copying nor freeing it can exhaust
// the stack.
inline constexpr int maxJsonTiefe = 64;
// Far above any stored record (a full connection log is a few hundred KiB).
inline constexpr std::size_t maxJsonGroesse = 8 * 1024 * 1024;

// The one reader of JSON text from outside (cloud answers, stored and server
// documents). No value: not JSON, nested deeper than maxJsonTiefe or longer than
// `groesse` bytes.
std::optional<Json> liesJson(std::string_view text, std::size_t groesse = maxJsonGroesse);

// How deeply arrays and objects nest in a JSON text, counted without parsing;
// stops counting once `grenze` is exceeded.
int jsonTiefe(std::string_view text, int grenze);
