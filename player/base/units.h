#pragma once
// Unit types of the SWF format. Each wraps the raw integer the file stores, so a twip can never
// pass for a pixel, a fixed-point value or a window twip (1/1440 inch, a different type).

#include <compare>
#include <cstdint>

namespace vantorel::player {

// Clamps v into [lo, hi] before a cast to an integer type; NaN gives 0.
constexpr double saturate(double v, double lo, double hi) {
  if (!(v == v)) return 0;
  return v < lo ? lo : (v > hi ? hi : v);
}

// SWF coordinates: 1/20 of a pixel.
struct Twips {
  static constexpr int32_t kPerPixel = 20;
  int32_t value = 0;

  constexpr Twips() = default;
  constexpr explicit Twips(int32_t v) : value(v) {}
  static constexpr Twips from_pixels(double px) {
    return Twips(static_cast<int32_t>(saturate(px * kPerPixel, -2147483648.0, 2147483647.0)));
  }
  constexpr double to_pixels() const { return static_cast<double>(value) / kPerPixel; }

  friend constexpr Twips operator+(Twips a, Twips b) { return Twips(a.value + b.value); }
  friend constexpr Twips operator-(Twips a, Twips b) { return Twips(a.value - b.value); }
  friend constexpr Twips operator-(Twips a) { return Twips(-a.value); }
  friend constexpr bool operator==(Twips, Twips) = default;
  friend constexpr auto operator<=>(Twips, Twips) = default;
};

// Signed 8.8 fixed point (frame rate, miter limit, colour-transform multipliers, focal point).
struct Fixed8 {
  static constexpr int32_t kOne = 256;
  int16_t raw = 0;

  constexpr Fixed8() = default;
  constexpr explicit Fixed8(int16_t r) : raw(r) {}
  // Out-of-range values saturate (a plain cast would be undefined), NaN gives 0.
  static constexpr Fixed8 from_double(double v) { return Fixed8(static_cast<int16_t>(saturate(v * kOne, -32768.0, 32767.0))); }
  static constexpr Fixed8 one() { return Fixed8(static_cast<int16_t>(kOne)); }
  constexpr double to_double() const { return static_cast<double>(raw) / kOne; }

  friend constexpr bool operator==(Fixed8, Fixed8) = default;
};

// Signed 16.16 fixed point (matrix scale and skew).
struct Fixed16 {
  static constexpr int64_t kOne = 65536;
  int32_t raw = 0;

  constexpr Fixed16() = default;
  constexpr explicit Fixed16(int32_t r) : raw(r) {}
  // Out-of-range values saturate (a plain cast would be undefined), NaN gives 0.
  static constexpr Fixed16 from_double(double v) {
    return Fixed16(static_cast<int32_t>(saturate(v * kOne, -2147483648.0, 2147483647.0)));
  }
  static constexpr Fixed16 one() { return Fixed16(static_cast<int32_t>(kOne)); }
  constexpr double to_double() const { return static_cast<double>(raw) / kOne; }

  friend constexpr bool operator==(Fixed16, Fixed16) = default;
};

}  // namespace vantorel::player
