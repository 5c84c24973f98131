#pragma once

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

#include "cloud/befehlsmitschnitt.h"
#include "core/async.h"
#include "core/clock.h"
#include "kit/ladescreen_service.h"
#include "l10n/app_localizations.h"
#include "state/fahrzeugsteuerung.h"
#include "state/globals.h"
#include "umleitung.h"
#include "warte.h"

// Stands in for the cloud and the control: counts the queries and does what
// the test tells it, no request leaves the process. The commands that the
// records call for (a stop request, a programme start that is due, an
// immediate climate start) count as sent and accepted.
class StillesAuto : public Fahrzeugsteuerung {
  public:
    int abfragen = 0;
    std::function<QCoro::Task<>()> beimHolen;

    QCoro::Task<> holeAutodaten() override {
        ++abfragen;
        if (beimHolen) {
            co_await beimHolen();
        }
    }
    QCoro::Task<bool> auswertungLademanagement(bool ausfuehren) override {
        const LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
        if (ausfuehren && k.stop) {
            Befehlsmitschnitt::melde(Befehlsart::ladenStopp, QByteArray("{}"));
        } else if (ausfuehren && k.ladeProgrammArt == LadeProgrammArt::Beginnen_am &&
                   k.ladenDatumZeit <= jetzt()) {
            Befehlsmitschnitt::melde(Befehlsart::ladenStart, QByteArray("{}"));
        }
        co_return false;
    }
    QCoro::Task<> auswertungKlimamanagement() override {
        if (globals::ladeKlimaKonfig->klimaSofortStarten) {
            Befehlsmitschnitt::melde(Befehlsart::klimaStart, QByteArray("{}"));
        }
        co_return;
    }
    QCoro::Task<> statistikSetzen() override { co_return; }
    QCoro::Task<bool> tokenReset() override { co_return true; }
};

// Widget tests: a clean registry, an empty documents directory (which also
// holds this installation's settings, never the user's own), a manual clock,
// the quiet car above and the English catalogue.
class OberflaechenTest : public ::testing::Test {
  protected:
    static QApplication& app() {
        static int argc = 1;
        static char name[] = "kelvaro-ui-test";
        static char* argv[] = {name, nullptr};
        // Never destroyed: at exit Qt's own static objects may be gone before it.
        static QApplication* a = new QApplication(argc, argv);
        return *a;
    }

    void SetUp() override {
        app();
        globals::reset();
        ASSERT_TRUE(dir.isValid());
        globals::appDocumentsPath = dir.path();
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, dir.filePath("einstellungen"));
        }
        uhr_ = std::make_shared<ManualClock>(start());
        setzeUhr(uhr_);
        autoSim = std::make_shared<StillesAuto>();
        globals::setzeSteuerung(autoSim);
        sprache(QStringLiteral("en"));
    }
    void TearDown() override {
        hintergrundAbwarten();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w)) {
                d->close();
            }
        }
        globals::reset();
    }

    static void sprache(const QString& code) {
        AppLocalizations::installiere(lookupAppLocalizations(code));
    }
    static QDateTime start() { return QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0)); }
    ManualClock& uhr() { return *uhr_; }

    // Runs the event loop until every task started without waiting has
    // ended, but those waiting for the user (an open dialog or screen); at
    // most `grenze` of real time, then the test fails.
    static void hintergrundAbwarten(std::chrono::milliseconds grenze = std::chrono::seconds(30)) {
        if (!laufeBisDass([] { return laufendeAufgabenVorDemEnde() == 0; }, grenze)) {
            ADD_FAILURE() << laufendeAufgabenVorDemEnde() << " tasks still running after "
                          << grenze.count() << " ms";
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Runs the event loop until `bedingung` holds, for work that the task
    // counter does not cover; at most `grenze` of real time, then the test fails.
    template <class F>
    static void bisDass(F bedingung, std::chrono::milliseconds grenze = std::chrono::seconds(30)) {
        if (!laufeBisDass(bedingung, grenze)) {
            ADD_FAILURE() << "the condition did not hold within " << grenze.count() << " ms";
        }
    }

    // The overlay over `kontext` says that `laeuft` runs; the test waits
    // for the cancel it offers after a few seconds and takes it.
    static void wartenAufgeben(QWidget* kontext, const QString& laeuft) {
        Ladeueberlagerung* overlay = LadescreenService::oberste(kontext);
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->text().startsWith(laeuft + QStringLiteral(" · ")))
            << overlay->text().toStdString();
        bisDass([overlay] { return overlay->abbrechenKnopf()->isVisible(); },
                std::chrono::seconds(20));
        QTest::mouseClick(overlay->abbrechenKnopf(), Qt::LeftButton);
        bisDass([kontext] { return LadescreenService::anzahl(kontext) == 0; },
                std::chrono::seconds(5));
    }

    // The open dialog of that object name, or null.
    template <class D = QDialog>
    static D* offenerDialog(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible()) {
                if (auto* d = qobject_cast<D*>(w)) {
                    return d;
                }
            }
        }
        return nullptr;
    }

    template <class T>
    static T warte(QCoro::Task<T>&& task) {
        return ::warte(std::move(task));
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> uhr_;
    std::shared_ptr<StillesAuto> autoSim;
};
