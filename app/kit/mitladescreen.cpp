#include "kit/mitladescreen.h"

QCoro::Task<Erledigt> okOderText(QCoro::Task<QString> arbeit) {
    const QString text = co_await std::move(arbeit);
    if (text == QLatin1String("ok")) {
        co_return Erledigt{};
    }
    co_return unerwartet(text);
}

QCoro::Task<Erledigt> leerOderText(QCoro::Task<QString> arbeit) {
    const QString text = co_await std::move(arbeit);
    if (text.isEmpty()) {
        co_return Erledigt{};
    }
    co_return unerwartet(text);
}

QCoro::Task<Erledigt> erledigt(QCoro::Task<> arbeit) {
    co_await std::move(arbeit);
    co_return Erledigt{};
}
