/*
 * Packs rectangles, matrices and color transforms into bit fields whose width is worked out first:
 * the widest signed value of a group sets the width for the whole group, and that width is written
 * ahead of the values. Matrix and color parts that change nothing are left out behind a cleared
 * flag. Plain colors are whole bytes.
 */
#include "tools/swfwriter/write_basic.h"

#include <algorithm>
#include <initializer_list>

namespace vantorel::swfwriter {

namespace {

// For -5 and 100 the answer is 8: 100 needs seven bits and a sign bit, and -5 fits in fewer.
unsigned bits_for(std::initializer_list<int32_t> values) {
  unsigned n = 0;
  for (int32_t v : values) n = std::max(n, signed_bits(v));
  return n;
}

}  // namespace

void write_rect(ByteWriter& w, const swf::Rect& r) {
  // The width goes into a five-bit field, hence the limit of 31.
  unsigned n = check_bits(bits_for({r.x_min.value, r.x_max.value, r.y_min.value, r.y_max.value}), 31);
  BitWriter b(w);
  b.ub(5, n);
  b.sb(n, r.x_min.value);
  b.sb(n, r.x_max.value);
  b.sb(n, r.y_min.value);
  b.sb(n, r.y_max.value);
}

void write_matrix(ByteWriter& w, const swf::Matrix& m) {
  BitWriter b(w);
  // The two scale terms come as a pair: if one differs from 1.0, both are written.
  bool scale = m.a != Fixed16::one() || m.d != Fixed16::one();
  b.bit(scale);
  if (scale) {
    unsigned n = check_bits(bits_for({m.a.raw, m.d.raw}), 31);
    b.ub(5, n);
    b.sb(n, m.a.raw);
    b.sb(n, m.d.raw);
  }
  bool rotate = m.b.raw != 0 || m.c.raw != 0;
  b.bit(rotate);
  if (rotate) {
    unsigned n = check_bits(bits_for({m.b.raw, m.c.raw}), 31);
    b.ub(5, n);
    b.sb(n, m.b.raw);
    b.sb(n, m.c.raw);
  }
  // A matrix without translation spends only the five-bit count, as zero-width fields add no bits.
  unsigned n = m.tx.value == 0 && m.ty.value == 0 ? 0 : check_bits(bits_for({m.tx.value, m.ty.value}), 31);
  b.ub(5, n);
  b.sb(n, m.tx.value);
  b.sb(n, m.ty.value);
}

void write_color_transform(ByteWriter& w, const swf::ColorTransform& c, bool with_alpha) {
  bool mult = c.mult_r != Fixed8::one() || c.mult_g != Fixed8::one() ||
              c.mult_b != Fixed8::one() || (with_alpha && c.mult_a != Fixed8::one());
  bool add = c.add_r || c.add_g || c.add_b || (with_alpha && c.add_a);
  unsigned n = 1;
  // Multipliers and added terms share one width, so a large value in either group widens both.
  auto widen = [&](int32_t v) { n = std::max(n, signed_bits(v)); };
  // Only the terms written count: a CXFORM holds no alpha.
  if (mult) {
    for (Fixed8 v : {c.mult_r, c.mult_g, c.mult_b}) widen(v.raw);
    if (with_alpha) widen(c.mult_a.raw);
  }
  if (add) {
    for (int16_t v : {c.add_r, c.add_g, c.add_b}) widen(v);
    if (with_alpha) widen(c.add_a);
  }
  check_bits(n, 15);  // the count field is 4 bits wide
  BitWriter b(w);
  // The flag for added terms comes first, yet the multipliers are written before them below.
  b.bit(add);
  b.bit(mult);
  b.ub(4, n);
  if (mult) {
    b.sb(n, c.mult_r.raw);
    b.sb(n, c.mult_g.raw);
    b.sb(n, c.mult_b.raw);
    if (with_alpha) b.sb(n, c.mult_a.raw);
  }
  if (add) {
    b.sb(n, c.add_r);
    b.sb(n, c.add_g);
    b.sb(n, c.add_b);
    if (with_alpha) b.sb(n, c.add_a);
  }
}

void write_rgb(ByteWriter& w, swf::Rgba c) {
  w.u8(c.r);
  w.u8(c.g);
  w.u8(c.b);
}

void write_rgba(ByteWriter& w, swf::Rgba c) {
  write_rgb(w, c);
  w.u8(c.a);
}

}  // namespace vantorel::swfwriter
