#include "shell/routen.h"

#include "screens/form_proxyconfig.h"
#include "shell/navigator.h"

// Each screen is made anew every time its route opens. The home screen shows
// menu entries and card buttons only for routes registered here.
void registriereRouten(Navigator& navigator) {
    navigator.registriere(QStringLiteral("/FormServerConfig"), [] { return new FormServerConfig; });
}
