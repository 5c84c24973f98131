// Opening the connection log screen on a full log of 3000 lines, as the user
// waits for it: building the screen, its layout and the first paint; then
// scrolling to the oldest line and painting again. Target: opening <= 100 ms.
// And lines from outside that would stall a window reading them as markup
// (an image from /dev/zero, 200 kB): the tooltip of such a line and a dialog
// with it as its error text, shown and painted. Target: <= 50 ms each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QListView>
#include <QStyleFactory>
#include <QToolTip>
#include <cstdio>
#include <iostream>

#include "kit/dialoge.h"
#include "l10n/app_localizations.h"
#include "screens/form_infos.h"
#include "state/globals.h"

namespace {

void fuelleLog(int zeilen) {
    QStringList l;
    l.reserve(zeilen);
    for (int i = 0; i < zeilen; ++i) {
        l.append(QStringLiteral("%1.12 %2:%3 Batterie 57% Charging 1.0 Plugin 1 Zeile %4")
                     .arg(14 - i / 1440, 2, 10, QChar('0'))
                     .arg(23 - (i / 60) % 24, 2, 10, QChar('0'))
                     .arg(59 - i % 60, 2, 10, QChar('0'))
                     .arg(i));
    }
    globals::logging->verbindungen = l;
}

// Runs the event loop until the screen's pending layout and paint are done.
void zeichne(QWidget& w) {
    QApplication::processEvents();
    w.repaint();
    QApplication::processEvents();
}

void BM_LogOeffnen(benchmark::State& state) {
    fuelleLog(int(state.range(0)));
    for (auto _ : state) {
        FormInfos form;
        form.resize(480, 900);
        form.show();
        zeichne(form);
        benchmark::DoNotOptimize(form.liste()->model()->rowCount());
    }
}
BENCHMARK(BM_LogOeffnen)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LogBlaettern(benchmark::State& state) {
    fuelleLog(int(state.range(0)));
    FormInfos form;
    form.resize(480, 900);
    form.show();
    zeichne(form);
    bool unten = false;
    for (auto _ : state) {
        unten ? form.liste()->scrollToTop() : form.liste()->scrollToBottom();
        unten = !unten;
        zeichne(form);
    }
}
BENCHMARK(BM_LogBlaettern)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

const QString& fremdeZeile(int64_t art) {
    static const QString zeilen[] = {
        QStringLiteral("10.03 12:00 <img src=\"/dev/zero\" width=\"9\"> Batterie"),
        QStringLiteral("<b>") + QString(200 * 1024, u'x') + QStringLiteral("</b>"),
    };
    return zeilen[art];
}

void BM_FremdeZeileAlsTooltip(benchmark::State& state) {
    globals::logging->verbindungen = {fremdeZeile(state.range(0))};
    FormInfos form;
    form.resize(480, 900);
    form.show();
    zeichne(form);
    QListView* liste = form.liste();
    const QPoint punkt = liste->visualRect(liste->model()->index(0, 0)).center();
    for (auto _ : state) {
        QHelpEvent hilfe(QEvent::ToolTip, punkt, liste->viewport()->mapToGlobal(punkt));
        QApplication::sendEvent(liste->viewport(), &hilfe);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel")) {
                w->repaint();
            }
        }
        QToolTip::hideText();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FremdeZeileAlsTooltip)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_FremdeZeileImDialog(benchmark::State& state) {
    QWidget fenster;
    fenster.resize(480, 900);
    fenster.show();
    zeichne(fenster);
    for (auto _ : state) {
        QDialog* dialog =
            showAlertDialog(&fenster, QStringLiteral("Proxy Fehler"), fremdeZeile(state.range(0)));
        dialog->repaint();
        dialog->close();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FremdeZeileImDialog)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    AppLocalizations::installiere(lookupAppLocalizations(QStringLiteral("de")));
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter bericht;
    bericht.SetOutputStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&bericht);
    return 0;
}
