#pragma once

#include "app_localizations.h"

// The Polish catalogue ("pl").
class AppLocalizationsPl : public AppLocalizations {
  public:
    AppLocalizationsPl();
};
