/*
 * Decodes the small records shared by the tag readers: bit-packed rectangles, matrices and colour
 * transforms, and byte-wise colours. A packed record states the bit width of its fields ahead of
 * them, so the reads must stay in file order.
 */
#include "player/swf/read_basic.h"

#include "player/base/bit_reader.h"

namespace vantorel::player::swf {

Rect read_rect(ByteReader& r) {
  BitReader bits(r);
  unsigned n = bits.ub(5);
  Rect out;
  out.x_min = Twips(bits.sb(n));
  out.x_max = Twips(bits.sb(n));
  out.y_min = Twips(bits.sb(n));
  out.y_max = Twips(bits.sb(n));
  return out;
}

Matrix read_matrix(ByteReader& r) {
  BitReader bits(r);
  Matrix m;
  // Scale and skew are optional; when absent they keep the identity's 1 and 0.
  if (bits.bit()) {
    unsigned n = bits.ub(5);
    m.a = Fixed16(bits.fb(n));
    m.d = Fixed16(bits.fb(n));
  }
  if (bits.bit()) {
    unsigned n = bits.ub(5);
    m.b = Fixed16(bits.fb(n));
    m.c = Fixed16(bits.fb(n));
  }
  unsigned n = bits.ub(5);
  m.tx = Twips(bits.sb(n));
  m.ty = Twips(bits.sb(n));
  return m;
}

ColorTransform read_color_transform(ByteReader& r, bool with_alpha) {
  BitReader bits(r);
  // The add flag precedes the mult flag, yet the mult values are stored before the add values.
  bool has_add = bits.bit();
  bool has_mult = bits.bit();
  unsigned n = bits.ub(4);
  ColorTransform cx;
  // The 4-bit width is at most 15, so every field fits int16_t.
  auto field = [&] { return static_cast<int16_t>(bits.sb(n)); };
  if (has_mult) {
    cx.mult_r = Fixed8(field());
    cx.mult_g = Fixed8(field());
    cx.mult_b = Fixed8(field());
    if (with_alpha) cx.mult_a = Fixed8(field());
  }
  if (has_add) {
    cx.add_r = field();
    cx.add_g = field();
    cx.add_b = field();
    if (with_alpha) cx.add_a = field();
  }
  return cx;
}

Rgba read_rgb(ByteReader& r) {
  Rgba c;
  c.r = r.u8();
  c.g = r.u8();
  c.b = r.u8();
  return c;
}

Rgba read_rgba(ByteReader& r) {
  Rgba c = read_rgb(r);
  c.a = r.u8();
  return c;
}

}  // namespace vantorel::player::swf
