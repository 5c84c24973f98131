#pragma once

#include <QString>
#include <memory>

#include "records/arbeitsdaten.h"
#include "records/aufzaehlungen.h"
#include "records/auto_infos.h"
#include "records/config.h"
#include "records/configproxyserver.h"
#include "records/daciaanmeldedaten.h"
#include "records/extern.h"
#include "records/ladeklimakonfig.h"
#include "records/logging.h"
#include "records/lokaleDaten.h"
#include "records/statistik.h"

// The process-wide registry of the current records. Each slot holds the one
// current instance; loading a key replaces the pointer, so an object handed
// out earlier keeps its identity. A slot fills itself with the record's
// defaults on first use. What the process holds besides records (clock,
// store, cloud settings, server access, vehicle operations) is in
// core/laufzeit.h; reset() below restores both.
namespace globals {

template <class T>
class Slot {
  public:
    const std::shared_ptr<T>& get() {
        if (!wert_) {
            wert_ = std::make_shared<T>(T::create());
        }
        return wert_;
    }
    T* operator->() { return get().get(); }
    T& operator*() { return *get(); }
    void set(std::shared_ptr<T> neu) { wert_ = std::move(neu); }
    void set(T neu) { wert_ = std::make_shared<T>(std::move(neu)); }
    void reset() { wert_.reset(); }

  private:
    std::shared_ptr<T> wert_;
};

inline Programmart client = Programmart::Handy;
inline Slot<Config> config;
inline Slot<LadeKlimaKonfig> ladeKlimaKonfig;
inline Slot<Arbeitsdaten> arbeitsdaten;
inline Slot<Extern> extern_;  // "extern" is a keyword
inline Slot<LokaleDaten> lokaleDaten;
inline Slot<Logging> logging;
inline Slot<Statistik> statistik;
inline Slot<DaciaAnmeldedaten> daciaAnmeldedaten;
inline Slot<AutoInfos> autoInfos;
inline Slot<ConfigProxyServer> configProxyServer;

// Set once by the start-up.
inline QString appVersion;
inline QString appDocumentsPath;

// A clean process for tests: every slot back to its defaults, the program
// variant Handy, and everything in the process runtime back to its start:
// the system clock, the store closed, the cloud settings of the build, no
// server access, the default vehicle operations.
void reset();

}  // namespace globals
