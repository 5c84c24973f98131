#pragma once

#include "app_localizations.h"

// The German catalogue ("de").
class AppLocalizationsDe : public AppLocalizations {
  public:
    AppLocalizationsDe();
};
