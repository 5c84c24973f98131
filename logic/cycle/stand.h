#pragma once

#include <memory>

#include "records/arbeitsdaten.h"
#include "records/auto_infos.h"
#include "records/config.h"
#include "records/configproxyserver.h"
#include "records/daciaanmeldedaten.h"
#include "records/extern.h"
#include "records/ladeklimakonfig.h"
#include "records/logging.h"
#include "records/lokaleDaten.h"
#include "records/statistik.h"

// The current records as the window shows them: read-only, taken when asked
// for. A record the cycle loads or a command changes afterwards replaces the
// registry's one; a snapshot keeps those it took, so one drawing shows one
// state. The window changes records only through the program run.
struct Stand {
    std::shared_ptr<const Config> config;
    std::shared_ptr<const LadeKlimaKonfig> ladeKlimaKonfig;
    std::shared_ptr<const Arbeitsdaten> arbeitsdaten;
    std::shared_ptr<const Extern> extern_;
    std::shared_ptr<const LokaleDaten> lokaleDaten;
    std::shared_ptr<const Logging> logging;
    std::shared_ptr<const Statistik> statistik;
    std::shared_ptr<const DaciaAnmeldedaten> daciaAnmeldedaten;
    std::shared_ptr<const AutoInfos> autoInfos;
    std::shared_ptr<const ConfigProxyServer> configProxyServer;
};

Stand aktuellerStand();
