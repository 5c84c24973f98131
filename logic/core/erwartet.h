#pragma once

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

// A value, or the reason why there is none: the one shape of a result that
// may fail inside the program (std::expected is not in GCC 12). The texts a
// user or the log reads are made from the reason at the edges.

// The reason, on its way into an Erwartet: `return unerwartet(grund);`.
template <class E>
struct Unerwartet {
    E grund;
};

template <class E>
Unerwartet<std::decay_t<E>> unerwartet(E&& grund) {
    return {std::forward<E>(grund)};
}

template <class T, class E>
class Erwartet {
  public:
    Erwartet() requires std::is_default_constructible_v<T> : inhalt_(std::in_place_index<0>) {}
    Erwartet(T wert) : inhalt_(std::in_place_index<0>, std::move(wert)) {}  // NOLINT: implicit
    template <class G>
    Erwartet(Unerwartet<G> u) : inhalt_(std::in_place_index<1>, std::move(u.grund)) {}  // NOLINT

    bool has_value() const { return inhalt_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // Asking for the value of a result without one is a programming error.
    const T& value() const& {
        pruefe();
        return std::get<0>(inhalt_);
    }
    T& value() & {
        pruefe();
        return std::get<0>(inhalt_);
    }
    T&& value() && {
        pruefe();
        return std::get<0>(std::move(inhalt_));
    }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    template <class U>
    T value_or(U&& ersatz) const& {
        return has_value() ? std::get<0>(inhalt_) : T(std::forward<U>(ersatz));
    }

    // The reason; only for a result without a value.
    const E& error() const {
        if (has_value()) {
            throw std::logic_error("Erwartet: a value has no reason");
        }
        return std::get<1>(inhalt_);
    }

    friend bool operator==(const Erwartet& a, const Erwartet& b) { return a.inhalt_ == b.inhalt_; }

  private:
    void pruefe() const {
        if (!has_value()) {
            throw std::logic_error("Erwartet: no value");
        }
    }

    std::variant<T, E> inhalt_;
};

// Done, or the reason why not.
template <class E>
class Erwartet<void, E> {
  public:
    Erwartet() = default;
    template <class G>
    Erwartet(Unerwartet<G> u) : grund_(std::move(u.grund)) {}  // NOLINT: implicit

    bool has_value() const { return !grund_; }
    explicit operator bool() const { return has_value(); }

    const E& error() const {
        if (!grund_) {
            throw std::logic_error("Erwartet: a value has no reason");
        }
        return *grund_;
    }

    friend bool operator==(const Erwartet& a, const Erwartet& b) { return a.grund_ == b.grund_; }

  private:
    std::optional<E> grund_;
};
