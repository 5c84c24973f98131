/*
 * Fills the navigator's table with one path and one factory per screen. The lambdas capture
 * nothing and build a screen only when called, so registering creates none. Each returns a bare
 * pointer from new with no parent passed, so the caller has to see to ownership.
 */
#include "shell/routen.h"

#include "kit/navigator.h"
#include "screens/form_config.h"
#include "screens/form_daciaanmeldedaten.h"
#include "screens/form_datetimeset.h"
#include "screens/form_fahrttabelle.h"
#include "screens/form_hilfe.h"
#include "screens/form_infos.h"
#include "screens/form_klimaanlage.h"
#include "screens/form_ladeprogramm.h"
#include "screens/form_mqtt.h"
#include "screens/form_paypal.h"
#include "screens/form_proxyconfig.h"

// Each screen is made anew every time its route opens. The home screen shows
// menu entries and card buttons only for routes registered here.
void registriereRouten(Navigator& navigator) {
    // The path is a plain string key, so the compiler won't notice when a caller spells it
    // differently.
    navigator.registriere(QStringLiteral("/FormConfig"), [] { return new FormConfig; });
    navigator.registriere(QStringLiteral("/FormInfos"), [] { return new FormInfos; });
    navigator.registriere(QStringLiteral("/FormPayPal"), [] { return new FormPayPal; });
    // The one path without the Form prefix of its class, so paths can't be derived from class
    // names.
    navigator.registriere(QStringLiteral("/FahrtTabelle"), [] { return new FormFahrtTabelle; });
    navigator.registriere(QStringLiteral("/FormHilfe"), [] { return new FormHilfe; });
    navigator.registriere(QStringLiteral("/FormDateTimeSet"), [] { return new FormDateTimeSet; });
    navigator.registriere(QStringLiteral("/FormLadeprogramm"), [] { return new FormLadeprogramm; });
    navigator.registriere(QStringLiteral("/FormKlimaanlage"), [] { return new FormKlimaanlage; });
    navigator.registriere(QStringLiteral("/FormDaciaAnmeldedaten"),
                          [] { return new FormDaciaAnmeldedaten; });
    navigator.registriere(QStringLiteral("/FormServerConfig"), [] { return new FormServerConfig; });
    navigator.registriere(QStringLiteral("/FormMqtt"), [] { return new FormMqtt; });
}
