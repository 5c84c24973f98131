#include "shell/routen.h"

#include "screens/form_daciaanmeldedaten.h"
#include "screens/form_datetimeset.h"
#include "screens/form_klimaanlage.h"
#include "screens/form_ladeprogramm.h"
#include "shell/navigator.h"

// Each screen is made anew every time its route opens. The home screen shows
// menu entries and card buttons only for routes registered here.
void registriereRouten(Navigator& navigator) {
    navigator.registriere(QStringLiteral("/FormDateTimeSet"), [] { return new FormDateTimeSet; });
    navigator.registriere(QStringLiteral("/FormLadeprogramm"), [] { return new FormLadeprogramm; });
    navigator.registriere(QStringLiteral("/FormKlimaanlage"), [] { return new FormKlimaanlage; });
    navigator.registriere(QStringLiteral("/FormDaciaAnmeldedaten"),
                          [] { return new FormDaciaAnmeldedaten; });
}
