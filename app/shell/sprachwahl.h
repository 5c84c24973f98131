// Choice of the interface language.
#pragma once

#include <QString>
#include <QStringList>

namespace sprachwahl {

// The supported languages in the order in which a request is matched.
const QStringList& unterstuetzt();

// The supported language for a requested code (Config.sprache): a deprecated
// code is replaced first ("mo" gives "ro"), a country part is ignored, and
// anything unsupported or empty gives English.
QString aufloesen(const QString& angefragt);

// Installs the catalogue of a supported language and Qt's own standard texts
// (dialog buttons, calendar popup) for it; a language for which Qt ships no
// translation keeps Qt's English texts.
void installieren(const QString& sprache);

}  // namespace sprachwahl
