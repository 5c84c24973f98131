#pragma once

#include <QString>
#include <memory>

#include "arbeitsdaten.h"
#include "aufzaehlungen.h"
#include "auto_infos.h"
#include "config.h"
#include "configproxyserver.h"
#include "daciaanmeldedaten.h"
#include "extern.h"
#include "ladeklimakonfig.h"
#include "logging.h"
#include "lokaleDaten.h"
#include "statistik.h"

class Fahrzeugsteuerung;

// The process-wide registry of the current records. Each slot holds the one
// current instance; loading a key replaces the pointer, so an object handed
// out earlier keeps its identity. A slot fills itself with the record's
// defaults on first use.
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

// The operations that the minute cycle calls into.
Fahrzeugsteuerung& steuerung();
void setzeSteuerung(std::shared_ptr<Fahrzeugsteuerung> neu);

// A clean registry for tests: every slot back to its defaults, the program
// variant Handy, the system clock and the default vehicle operations.
void reset();

}  // namespace globals
