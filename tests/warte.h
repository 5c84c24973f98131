#pragma once

#include <qcoro/qcorotask.h>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to its end on the event loop; an error escaping it is rethrown here.
template <class T>
T warte(QCoro::Task<T>&& task) {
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
