/*
 * Builds the MQTT discovery messages that present one car to Home Assistant as a single device. A
 * table lists the entities with their own fields; a loop adds the shared ones (ids, availability,
 * device) and derives each message's topic. Nothing is kept between calls, and the topics depend
 * only on the vehicle number, so a later call with the same number yields the same topics and they
 * can be cleared again.
 */
#include "heim/haerkennung.h"

#include "core/json.h"

namespace {

// A part of a topic or an id: what Home Assistant takes there, everything
// else an underscore, so that a vehicle number can never break a topic.
std::string kennung(const QString& text) {
    // Works per UTF-16 unit: toLatin1() gives 0 for a character outside Latin-1, and an accented
    // Latin-1 letter lies outside the ranges below, so both turn into underscores. "AB ä/2"
    // becomes "AB___2".
    std::string r;
    for (const QChar c : text) {
        const char a = c.toLatin1();
        const bool gut = (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') ||
                         (a >= '0' && a <= '9') || a == '_' || a == '-';
        r += gut ? a : '_';
    }
    // The fallback keeps the id from ending in a bare prefix when no vehicle number is known. Only
    // ASCII is left by now, so the cut at 64 cannot split a character.
    return r.empty() ? std::string("unbekannt") : r.substr(0, 64);
}

// One row of the entity table. `objekt` also ends the unique id and the config topic, so renaming
// it makes a new entity and leaves the old retained message behind.
struct Eintrag {
    const char* komponente;
    const char* objekt;  // also the name of the state or command topic
    const char* name;
    // Merged over the common name and ids, but before the availability and device fields, which
    // win over an equal key here.
    Json extra;
};

}  // namespace

std::vector<HaKonfiguration> haKonfigurationen(const QString& praefix, const QString& vin,
                                               const QString& version) {
    const std::string p = praefix.toStdString();
    // Cleaned because it becomes a topic level; the device's name and serial number below carry
    // the vehicle number as it is.
    const std::string knoten = "kelvaro_" + kennung(vin);
    const auto zustand = [&](const char* name) { return p + '/' + name; };
    // With the prefix "auto", "refresh" gives "auto/command/refresh"; the bridge subscribes to
    // exactly this one level below "command/".
    const auto befehl = [&](const char* name) { return p + "/command/" + name; };

    // The same block goes into every message: by the equal identifier Home Assistant groups the
    // entities under one device.
    const Json geraet = {{"identifiers", Json::array({knoten})},
                         {"name", "Dacia " + vin.toStdString()},
                         {"manufacturer", "Dacia"},
                         {"model", "Spring"},
                         {"serial_number", vin.toStdString()},
                         {"sw_version", "Kelvaro " + version.toStdString()}};

    // Must match the words the bridge writes for a yes/no value, or the binary sensors stay
    // without a state.
    const Json an = {{"payload_on", "ON"}, {"payload_off", "OFF"}};
    // Takes `a` by value, so the shared ON/OFF pair stays unchanged for the next row.
    const auto mit = [](Json a, const Json& b) {
        a.update(b);
        return a;
    };
    // A state topic here needs a value of the same name in the bridge's list, and a command topic
    // a command the bridge accepts. Buttons have no state to show; the tracker reads its position
    // as JSON attributes, since latitude and longitude travel in one object.
    const std::vector<Eintrag> eintraege{
        {"sensor",
         "battery_level",
         "Battery",
         {{"state_topic", zustand("battery_level")},
          {"device_class", "battery"},
          {"unit_of_measurement", "%"},
          {"state_class", "measurement"}}},
        {"sensor",
         "range",
         "Range",
         {{"state_topic", zustand("range")},
          {"device_class", "distance"},
          {"unit_of_measurement", "km"},
          {"state_class", "measurement"}}},
        {"sensor",
         "odometer",
         "Odometer",
         {{"state_topic", zustand("odometer")},
          {"device_class", "distance"},
          {"unit_of_measurement", "km"},
          {"state_class", "total_increasing"}}},
        {"sensor",
         "time_to_full",
         "Time to full",
         {{"state_topic", zustand("time_to_full")},
          {"device_class", "duration"},
          {"unit_of_measurement", "min"}}},
        {"sensor",
         "time_to_limit",
         "Time to charge limit",
         {{"state_topic", zustand("time_to_limit")},
          {"device_class", "duration"},
          {"unit_of_measurement", "min"}}},
        {"sensor",
         "last_contact",
         "Last contact",
         {{"state_topic", zustand("last_contact")}, {"device_class", "timestamp"}}},
        {"sensor",
         "last_query",
         "Last query",
         {{"state_topic", zustand("last_query")},
          {"device_class", "timestamp"},
          {"entity_category", "diagnostic"}}},
        {"sensor", "programme", "Charge programme", {{"state_topic", zustand("programme")}}},
        {"sensor",
         "last_error",
         "Last error",
         {{"state_topic", zustand("last_error")}, {"entity_category", "diagnostic"}}},
        {"binary_sensor", "plugged", "Plugged in",
         mit(an, {{"state_topic", zustand("plugged")}, {"device_class", "plug"}})},
        {"binary_sensor", "charging", "Charging",
         mit(an, {{"state_topic", zustand("charging")}, {"device_class", "battery_charging"}})},
        {"binary_sensor", "cloud", "Car cloud",
         mit(an, {{"state_topic", zustand("cloud")},
                  {"device_class", "connectivity"},
                  {"entity_category", "diagnostic"}})},
        {"number",
         "charge_limit",
         "Charge limit",
         {{"state_topic", zustand("charge_limit")},
          {"command_topic", befehl("charge_limit")},
          {"min", 0},
          {"max", 100},
          {"step", 1},
          {"mode", "box"},
          {"unit_of_measurement", "%"}}},
        {"button",
         "charge_now",
         "Charge now",
         {{"command_topic", befehl("charge_now")}, {"payload_press", "PRESS"}}},
        {"button",
         "stop_charging",
         "Stop charging",
         {{"command_topic", befehl("stop_charging")}, {"payload_press", "PRESS"}}},
        {"button",
         "climate_now",
         "Climate now",
         {{"command_topic", befehl("climate_now")}, {"payload_press", "PRESS"}}},
        {"button",
         "refresh",
         "Refresh",
         {{"command_topic", befehl("refresh")},
          {"payload_press", "PRESS"},
          {"device_class", "update"}}},
        {"select",
         "contact_mode",
         "Cloud contact",
         {{"state_topic", zustand("contact_mode")},
          {"command_topic", befehl("contact_mode")},
          {"options", Json::array({"on", "off", "pause"})}}},
        {"device_tracker",
         "position",
         "Position",
         {{"json_attributes_topic", zustand("position")}, {"source_type", "gps"}}},
    };

    std::vector<HaKonfiguration> r;
    r.reserve(eintraege.size());
    for (const Eintrag& e : eintraege) {
        Json j = {{"name", e.name},
                  {"unique_id", knoten + '_' + e.objekt},
                  {"object_id", knoten + '_' + e.objekt}};
        j.update(e.extra);
        // Every entity follows the bridge's "status" topic, so one "offline" there makes the whole
        // device unavailable.
        j["availability_topic"] = zustand("status");
        j["payload_available"] = "online";
        j["payload_not_available"] = "offline";
        j["device"] = geraet;
        // For the number "AB 2" the range sensor gets
        // "homeassistant/sensor/kelvaro_AB_2/range/config".
        const std::string topic = std::string("homeassistant/") + e.komponente + '/' + knoten +
                                  '/' + e.objekt + "/config";
        const std::string text = j.dump();
        r.push_back(
            {QString::fromStdString(topic), QByteArray(text.data(), qsizetype(text.size()))});
    }
    return r;
}
