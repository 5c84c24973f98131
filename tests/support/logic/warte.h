#pragma once

#include <qcoro/qcorotask.h>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <type_traits>

// Runs the event loop until `bedingung` holds, at most `grenze` of real time;
// whether it holds. It sleeps until an event comes (or 5 ms have passed) and
// asks again; a signal of `wecker` ends the sleep at once.
template <class F, class O = QObject, class Signal = std::nullptr_t>
bool laufeBisDass(F bedingung, std::chrono::milliseconds grenze, const O* wecker = nullptr,
                  Signal signal = nullptr) {
    const QDeadlineTimer frist(grenze);
    while (!bedingung()) {
        if (frist.hasExpired()) {
            return bedingung();
        }
        QEventLoop schleife;
        if constexpr (!std::is_same_v<Signal, std::nullptr_t>) {
            if (wecker != nullptr) {
                QObject::connect(wecker, signal, &schleife, &QEventLoop::quit);
            }
        }
        QTimer::singleShot(5, &schleife, &QEventLoop::quit);
        schleife.exec();
    }
    return true;
}

// Runs a task to its end on the event loop; an error escaping it is rethrown
// here. A task that has not ended after two minutes of real time is taken as
// hung: the process ends with that message, so that its test fails with the
// reason instead of running into the runner's timeout without one. (An abort,
// since no exception can leave the event loop.)
template <class T>
T warte(QCoro::Task<T>&& task) {
    QTimer wache;
    wache.setSingleShot(true);
    QObject::connect(&wache, &QTimer::timeout, [] {
        std::fputs("warte: the task has not ended after two minutes\n", stderr);
        std::abort();
    });
    wache.start(std::chrono::minutes(2));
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
