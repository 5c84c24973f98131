/*
 * Gathers the registry's ten current records into one Stand; get() fills an empty slot with
 * defaults, so no pointer in it is null.
 */
#include "cycle/stand.h"

#include "state/globals.h"

Stand aktuellerStand() {
    return Stand{globals::config.get(),       globals::ladeKlimaKonfig.get(),
                 globals::arbeitsdaten.get(), globals::extern_.get(),
                 globals::lokaleDaten.get(),  globals::logging.get(),
                 globals::statistik.get(),    globals::daciaAnmeldedaten.get(),
                 globals::autoInfos.get(),    globals::configProxyServer.get()};
}
