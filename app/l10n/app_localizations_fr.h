#pragma once

#include "app_localizations.h"

// The French catalogue ("fr").
class AppLocalizationsFr : public AppLocalizations {
  public:
    AppLocalizationsFr();
};
