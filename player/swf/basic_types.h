#pragma once
// The small value records every tag uses: colours, rectangles, matrices, colour transforms.

#include <cstdint>

#include "player/base/units.h"

namespace vantorel::player::swf {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Point {
  Twips x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

// RECT: the file stores x_min, x_max, y_min, y_max.
struct Rect {
  Twips x_min, x_max, y_min, y_max;
  Twips width() const { return x_max - x_min; }
  Twips height() const { return y_max - y_min; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// MATRIX: x' = a*x + c*y + tx, y' = b*x + d*y + ty (a, d: ScaleX/Y; b, c: RotateSkew0/1).
struct Matrix {
  Fixed16 a = Fixed16::one();
  Fixed16 b;
  Fixed16 c;
  Fixed16 d = Fixed16::one();
  Twips tx, ty;
  static Matrix identity() { return {}; }
  static Matrix translate(Twips x, Twips y) {
    Matrix m;
    m.tx = x;
    m.ty = y;
    return m;
  }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// CXFORM / CXFORMWITHALPHA: channel' = channel * mult / 256 + add, clamped to 0..255.
// The form without alpha reads as alpha mult 1.0 and add 0.
struct ColorTransform {
  Fixed8 mult_r = Fixed8::one(), mult_g = Fixed8::one(), mult_b = Fixed8::one(),
         mult_a = Fixed8::one();
  int16_t add_r = 0, add_g = 0, add_b = 0, add_a = 0;
  bool is_identity() const { return *this == ColorTransform{}; }
  friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

// Blend modes of PlaceObject3 and button records.
enum class BlendMode : uint8_t {
  Normal = 0,  // the file's 0 and 1 both mean normal
  Layer = 2,
  Multiply = 3,
  Screen = 4,
  Lighten = 5,
  Darken = 6,
  Difference = 7,
  Add = 8,
  Subtract = 9,
  Invert = 10,
  Alpha = 11,
  Erase = 12,
  Overlay = 13,
  HardLight = 14,
};

}  // namespace vantorel::player::swf
