// Why the home-automation link does not work, or why its settings are not
// taken, in the user's words: the settings screen and the terminal's
// "--mqtt" say it so. The journal keeps the English of MqttGrund::text().
#pragma once

#include <QString>

class AppLocalizations;
struct MqttGrund;

QString mqttMeldung(const AppLocalizations& sp, const MqttGrund& grund);
