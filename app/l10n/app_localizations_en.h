#pragma once

#include "app_localizations.h"

// The English catalogue ("en").
class AppLocalizationsEn : public AppLocalizations {
  public:
    AppLocalizationsEn();
};
