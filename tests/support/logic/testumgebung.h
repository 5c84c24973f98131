/*
 * Base fixture that gives each test its own temporary directory and manual clock and resets the
 * global registry before and after. A derived fixture must call this SetUp() before it fills the
 * registry, or the reset would discard its entries.
 */
#pragma once

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/clock.h"
#include "state/globals.h"
#include "umleitung.h"
#include "warte.h"

// Every test starts with a clean registry, an empty documents directory and a
// manual clock standing at a fixed local time.
class KelvaroTest : public ::testing::Test {
  protected:
    static QCoreApplication& app() {
        static int argc = 1;
        static char name[] = "kelvaro-test";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process and keeps referring to argc and argv, so
        // all of them are static.
        static QCoreApplication a(argc, argv);
        return a;
    }

    void SetUp() override {
        app();
        globals::reset();
        ASSERT_TRUE(dir.isValid());
        globals::appDocumentsPath = dir.path();
        uhr_ = std::make_shared<ManualClock>(start());
        setzeUhr(uhr_);
    }
    void TearDown() override { globals::reset(); }

    static QDateTime start() { return QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0)); }
    ManualClock& uhr() { return *uhr_; }

    template <class T>
    static T warte(QCoro::Task<T>&& task) {
        // The "::" picks the free function; without it this would call itself.
        return ::warte(std::move(task));
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> uhr_;
};
