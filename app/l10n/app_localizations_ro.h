#pragma once

#include "app_localizations.h"

// The Romanian catalogue ("ro").
class AppLocalizationsRo : public AppLocalizations {
  public:
    AppLocalizationsRo();
};
