// The program for the tests and benchmarks: the same program as "kelvaro"
// (kelvaro_pruefling) or as the lean "kelvaro-dienst" (kelvaro_pruefling_ohne_fenster),
// plus two settings from the environment that the released program must not
// read (it has no environment overrides):
//   KELVARO_PRUEFLING_CLOUD      every cloud request to this local base address
//   KELVARO_PRUEFLING_ZEITRAFFER "FACTOR,ANCHOR_MS,START_MS": program time runs
//                                FACTOR times as fast and stands at START_MS
//                                (ms since the epoch) at the real ANCHOR_MS
#include <QDateTime>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "core/clock.h"
#ifdef KELVARO_PRUEFLING_OHNE_FENSTER
#include "dienst/ohnefenster.h"
#else
#include "programm/programm.h"
#endif

int main(int argc, char* argv[]) {
    Pruefvorgaben v;
    v.cloudUmleitung = qEnvironmentVariable("KELVARO_PRUEFLING_CLOUD");
    const QString zeitraffer = qEnvironmentVariable("KELVARO_PRUEFLING_ZEITRAFFER");
    if (!zeitraffer.isEmpty()) {
        const QStringList teile = zeitraffer.split(QLatin1Char(','));
        bool ok[3] = {false, false, false};
        const double faktor = teile.value(0).toDouble(&ok[0]);
        const qint64 anker = teile.value(1).toLongLong(&ok[1]);
        const qint64 start = teile.value(2).toLongLong(&ok[2]);
        if (teile.size() != 3 || !ok[0] || !ok[1] || !ok[2] || faktor <= 0) {
            std::fputs(
                "kelvaro_pruefling: KELVARO_PRUEFLING_ZEITRAFFER is not FACTOR,ANCHOR,START\n",
                stderr);
            return 2;
        }
        v.uhr = std::make_shared<ZeitrafferClock>(faktor, QDateTime::fromMSecsSinceEpoch(anker),
                                                  QDateTime::fromMSecsSinceEpoch(start));
    }
#ifdef KELVARO_PRUEFLING_OHNE_FENSTER
    return ohneFensterAusfuehren(argc, argv, v);
#else
    return kelvaroProgramm(argc, argv, v);
#endif
}
