// The accessor through which every screen reads its translated texts.
#pragma once

#include "app_localizations.h"

class QWidget;

struct LocalizationExtension {
    // The catalogue of the screen being built. The shell installs one before
    // the first screen exists; none installed is a programming error.
    static const AppLocalizations& sp(const QWidget* context) {
        return AppLocalizations::of(context);
    }
};
