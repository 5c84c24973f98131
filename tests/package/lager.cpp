// Writes a store for the package test into the documents folder given: the
// settings with a charge limit of 73 % and a battery at 62 %, values the
// status lines of the unpacked program must show.
#include <QCoreApplication>
#include <cstdio>

#include "records/batterystatus.h"
#include "records/config.h"
#include "state/globals.h"
#include "store/dbservice.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: kelvaro_paket_lager DOCUMENTS\n", stderr);
        return 2;
    }
    globals::appDocumentsPath = QString::fromLocal8Bit(argv[1]);
    Config c = Config::create();
    c.ladebegrenzung = 73;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    BatteryStatus b = BatteryStatus::create();
    b.batteryLevel = 62;
    b.timestamp = QDateTime(QDate(2026, 3, 10), QTime(11, 57));
    DBservice::schreibe(sammlungen::BatteryStatusDB, b);
    return DBservice::schliessen() == Schlussstand::gespeichert ? 0 : 1;
}
