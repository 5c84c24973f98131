#pragma once

// Widget tests that look at the whole window as the user sees it: the
// program's own style, a trip list as after weeks of use, and the window at
// a given size on the home screen or with one screen opened over it.

#include <QApplication>
#include <QMainWindow>
#include <QStyleFactory>
#include <memory>

#include "kit/navigator.h"
#include "kit/stil.h"
#include "oberflaeche.h"
#include "shell/myapp.h"

class FensterAnsichtTest : public OberflaechenTest {
  protected:
    void SetUp() override {
        OberflaechenTest::SetUp();
        stil_ = QApplication::style()->name();
        QApplication::setStyle(new Stil);
    }
    void TearDown() override {
        OberflaechenTest::TearDown();
        QApplication::setStyle(QStyleFactory::create(stil_));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // `zeilen` trips four days apart, the newest first, with figures that
    // vary a little from row to row.
    static void fahrten(int zeilen, int kmStand, int km, double geladen, double verbrauch) {
        Statistik& s = *globals::statistik;
        s.fahrtListe.clear();
        for (int i = 0; i < zeilen; ++i) {
            s.fahrtListe.push_back(Fahrt{QDateTime(QDate(2026, 3, 9).addDays(-4 * i), QTime(8, 0)),
                                         kmStand - km * i, km, geladen + i % 3, verbrauch + i % 4});
        }
    }

    // The window at that size, shown, with the route's screen on top (none
    // for an empty route) and its layouts settled.
    static std::unique_ptr<MyApp> fenster(const QString& route, QSize groesse) {
        auto app = std::make_unique<MyApp>();
        app->fenster()->resize(groesse);
        app->fenster()->show();
        if (!route.isEmpty()) {
            ohneWartenAufNutzer([](Navigator* n, QString r) -> QCoro::Task<> {
                auto task = n->push(r);
                co_await std::move(task);
            }(app->navigator(), route));
        }
        // The layouts and the table's columns settle in posted events.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
        return app;
    }

  private:
    QString stil_;
};
