// "kelvaro --login": the cloud login set up from a terminal, for a machine
// without a screen.
#pragma once

#include <QString>

#include <optional>

// Asks for the login name, the password, the VIN and the country on
// standard input (the password not shown on a terminal; from a pipe, one line
// each, without questions), runs the credentials screen's test login with
// them, tells its result in that screen's words and the language of its
// settings, and stores them when the login goes through. When a window or
// the service runs on the store, that one tests and stores them: never two
// writers. The exit status: 0 stored, 1 not stored, 2 no complete input.
int anmeldungEinrichten(const QString& dokumente, const QString& version);

// One line of standard input that holds a secret: on a terminal asked for
// under `etikett` with the echo off, from a pipe read as it comes. None when
// the input ends first.
std::optional<QString> geheimeZeile(const QString& etikett);
