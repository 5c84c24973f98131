// Opens one screen of the window for the screenshots: the records of the
// documents directory, the window, the route named on the command line and,
// if asked, one popup of that screen. Nothing contacts the cloud: the
// contact mode is switched off for this run (not saved). "/" stays on the
// home screen; "dunkel" draws with a dark palette, as on a dark desktop.
//   kelvaro_bildschirmfoto ROUTE [preset|kalender|dunkel]
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <memory>

#include "cards/card_ladebegrenzung.h"
#include "core/async.h"
#include "cycle/programmlauf.h"
#include "cycle/sequenzen.h"
#include "heim/heimbruecke.h"
#include "kit/farben.h"
#include "kit/navigator.h"
#include "kit/stil.h"
#include "shell/myapp.h"
#include "state/globals.h"
#include "store/ladedaten.h"

namespace {

void popupOeffnen(QWidget* bildschirm, const QString& extra) {
    if (extra == QLatin1String("preset")) {
        if (auto* karte = bildschirm->findChild<CardLadebegrenzung*>()) {
            ohneWarten(karte->bearbeiten(1));
        }
        return;
    }
    if (extra == QLatin1String("kalender")) {
        for (auto* feld : bildschirm->findChildren<QDateTimeEdit*>()) {
            if (!feld->isVisible() || feld->calendarWidget() == nullptr) {
                continue;
            }
            QWidget* popup = feld->calendarWidget()->window();
            popup->adjustSize();
            popup->move(feld->mapToGlobal(QPoint(0, feld->height())));
            popup->show();
            return;
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QApplication::setStyle(new Stil);
    const QString route = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString extra = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (extra == QLatin1String("dunkel")) {
        // Polished by the style, as Qt does with a desktop theme's palette.
        QPalette dunkel = farben::dunklePalette();
        QApplication::style()->polish(dunkel);
        QApplication::setPalette(dunkel);
    }

    // The home-automation screen shows the settings of the documents directory.
    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    Programmlauf lauf(QStringLiteral("1.0.0"), dokumente);
    HeimBruecke heim(lauf, dokumente);

    std::unique_ptr<MyApp> anwendung;
    ohneWarten([](std::unique_ptr<MyApp>& a, QString r, QString x) -> QCoro::Task<> {
        co_await programmStartLaden(
            QStringLiteral("1.0.0"),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        for (const Schluessel key :
             {Schluessel::daciaAnmeldedaten, Schluessel::ladeKlimaKonfig, Schluessel::batteryStatus,
              Schluessel::cockpit, Schluessel::location, Schluessel::statistik}) {
            co_await ladeDaten(key);
        }
        globals::config->daciaKontaktMode = DaciaKontaktMode::Aus;
        a = std::make_unique<MyApp>();
        a->fenster()->show();
        Navigator* nav = a->navigator();
        ohneWarten(
            [](Navigator* n, QString route) -> QCoro::Task<> { co_await n->push(route); }(nav, r));
        QTimer::singleShot(1500, nav, [nav, x] {
            if (QWidget* oben = nav->currentWidget()) {
                popupOeffnen(oben, x);
            }
        });
    }(anwendung, route, extra));
    return QApplication::exec();
}
