#pragma once

#include "app_localizations.h"

// The Spanish catalogue ("es").
class AppLocalizationsEs : public AppLocalizations {
  public:
    AppLocalizationsEs();
};
