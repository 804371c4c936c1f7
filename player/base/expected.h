/*
 * Keeps a value or an error in one variant, index 0 for the value and 1 for the error; callers
 * test has_value() before reading either.
 */
#pragma once
// A small value-or-error type for fallible construction (std::expected is C++23, and clang 14,
// which builds the fuzzers, cannot use libstdc++'s yet).

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace vantorel::player {

struct Error {
  std::string message;
};

// Wraps an error on its way into an Expected, which tells it from a value even when T and E are
// the same type.
template <typename E>
struct Unexpected {
  E error;
};

inline Unexpected<Error> make_error(std::string message) { return {Error{std::move(message)}}; }

template <typename T, typename E = Error>
class Expected {
 public:
  // Both constructors are implicit, so a function can return a plain T or make_error(...).
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Unexpected<E> e) : state_(std::in_place_index<1>, std::move(e.error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // With NDEBUG the assert is gone, and std::get throws std::bad_variant_access on the wrong side
  // instead.
  T& value() & { assert(has_value()); return std::get<0>(state_); }
  const T& value() const& { assert(has_value()); return std::get<0>(state_); }
  T&& value() && { assert(has_value()); return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const { assert(!has_value()); return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

}  // namespace vantorel::player
