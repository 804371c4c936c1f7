#pragma once
// Overflow-checked arithmetic on sizes and counts read from a movie.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vantorel::player {

template <typename T>
constexpr std::optional<T> checked_add(T a, T b) {
  T out{};
  if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
  return out;
}

template <typename T>
constexpr std::optional<T> checked_mul(T a, T b) {
  T out{};
  if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
  return out;
}

// a * b * c, each step checked; the usual shape of width * height * bytes-per-pixel.
template <typename T>
constexpr std::optional<T> checked_mul(T a, T b, T c) {
  auto ab = checked_mul(a, b);
  if (!ab) return std::nullopt;
  return checked_mul(*ab, c);
}

}  // namespace vantorel::player
