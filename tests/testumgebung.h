#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <exception>
#include <optional>
#include <type_traits>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

#include "clock.h"
#include "globals.h"

// Every test starts with a clean registry, an empty documents directory and a
// manual clock standing at a fixed local time.
class KelvaroTest : public ::testing::Test {
protected:
    static QCoreApplication& app() {
        static int argc = 1;
        static char name[] = "kelvaro-test";
        static char* argv[] = {name, nullptr};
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

    // Runs a task to its end on the event loop; an error escaping it is rethrown here.
    template <class T>
    static T warte(QCoro::Task<T>&& task) {
        std::exception_ptr fehler;
        if constexpr (std::is_void_v<T>) {
            QCoro::waitFor([](QCoro::Task<> t, std::exception_ptr& f) -> QCoro::Task<> {
                try {
                    co_await std::move(t);
                } catch (...) {
                    f = std::current_exception();
                }
            }(std::move(task), fehler));
            if (fehler) {
                std::rethrow_exception(fehler);
            }
        } else {
            auto ergebnis = QCoro::waitFor(
                [](QCoro::Task<T> t, std::exception_ptr& f) -> QCoro::Task<std::optional<T>> {
                    try {
                        co_return co_await std::move(t);
                    } catch (...) {
                        f = std::current_exception();
                        co_return std::nullopt;
                    }
                }(std::move(task), fehler));
            if (fehler) {
                std::rethrow_exception(fehler);
            }
            return std::move(*ergebnis);
        }
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> uhr_;
};
