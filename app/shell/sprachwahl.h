// Choice of the interface language.
#pragma once

#include <QString>

#include "l10n/app_localizations.h"

namespace sprachwahl {

// The supported language for a requested code (Config.sprache), as the
// catalogue resolves it.
inline QString aufloesen(const QString& angefragt) {
    return kelvaro::l10n::spracheAufloesen(angefragt);
}

// Installs the catalogue of a supported language and Qt's own standard texts
// (dialog buttons, calendar popup) for it; a language for which Qt ships no
// translation keeps Qt's English texts.
void installieren(const QString& sprache);

}  // namespace sprachwahl
