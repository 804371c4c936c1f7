/*
 * Serializes a filter list as a count byte followed by one record per filter. filter_list visits
 * each variant with FilterWriter, whose overload for the held type writes a type byte and then the
 * fields in file order. The helpers above it cover the parts that several filters have in common.
 */
#include "tools/swfwriter/write_filters.h"

#include <bit>

#include "tools/swfwriter/write_basic.h"

namespace vantorel::swfwriter {

namespace {

namespace swf = player::swf;

void fixed16(ByteWriter& w, Fixed16 v) { w.u32(static_cast<uint32_t>(v.raw)); }
// Writes the float's own bit pattern as an integer, with no numeric conversion.
void f32(ByteWriter& w, float v) { w.u32(std::bit_cast<uint32_t>(v)); }

// Fills exactly one byte in both forms: without on_top, the pass count takes the spare bit. With
// on_top, inner and composite_source set and 3 passes, the bits are 1010 0011, or 0xA3.
void flags(ByteWriter& w, const swf::FilterFlags& f, bool has_on_top) {
  BitWriter b(w);
  b.bit(f.inner);
  b.bit(f.knockout);
  b.bit(f.composite_source);
  if (has_on_top) b.bit(f.on_top);
  b.ub(has_on_top ? 4 : 5, f.passes);
}

struct FilterWriter {
  ByteWriter& w;
  void operator()(const swf::DropShadowFilter& f) const {
    w.u8(0);
    write_rgba(w, f.color);
    for (Fixed16 v : {f.blur_x, f.blur_y, f.angle, f.distance}) fixed16(w, v);
    w.fixed8(f.strength);
    flags(w, f.flags, false);
  }
  void operator()(const swf::BlurFilter& f) const {
    w.u8(1);
    fixed16(w, f.blur_x);
    fixed16(w, f.blur_y);
    // The pass count sits in the upper five bits and the lower three stay zero: 3 passes give
    // 0x18.
    w.u8(static_cast<uint8_t>(f.passes << 3));
  }
  void operator()(const swf::GlowFilter& f) const {
    w.u8(2);
    write_rgba(w, f.color);
    fixed16(w, f.blur_x);
    fixed16(w, f.blur_y);
    w.fixed8(f.strength);
    flags(w, f.flags, false);
  }
  void operator()(const swf::BevelFilter& f) const {
    w.u8(3);
    write_rgba(w, f.shadow_color);
    write_rgba(w, f.highlight_color);
    for (Fixed16 v : {f.blur_x, f.blur_y, f.angle, f.distance}) fixed16(w, v);
    w.fixed8(f.strength);
    flags(w, f.flags, true);
  }
  void operator()(const swf::GradientFilter& f) const {
    // Both gradient filters have the same layout and differ only in this type byte.
    w.u8(f.bevel ? 7 : 4);
    w.u8(static_cast<uint8_t>(f.colors.size()));
    for (const auto& c : f.colors) write_rgba(w, c);
    // Loops over the colors, not the ratios, so the count byte fits both lists. A missing ratio
    // becomes 0 and surplus ones are ignored.
    for (size_t i = 0; i < f.colors.size(); ++i) w.u8(i < f.ratios.size() ? f.ratios[i] : 0);
    for (Fixed16 v : {f.blur_x, f.blur_y, f.angle, f.distance}) fixed16(w, v);
    w.fixed8(f.strength);
    flags(w, f.flags, true);
  }
  void operator()(const swf::ConvolutionFilter& f) const {
    w.u8(5);
    w.u8(f.matrix_x);
    w.u8(f.matrix_y);
    f32(w, f.divisor);
    f32(w, f.bias);
    // The reader derives the number of entries from the two dimensions, so just that many are
    // written: a 3 by 3 matrix holding four values gets five zeros.
    for (size_t i = 0; i < size_t{f.matrix_x} * f.matrix_y; ++i) f32(w, i < f.matrix.size() ? f.matrix[i] : 0.0f);
    write_rgba(w, f.default_color);
    w.u8(static_cast<uint8_t>((f.clamp ? 2 : 0) | (f.preserve_alpha ? 1 : 0)));
  }
  void operator()(const swf::ColorMatrixFilter& f) const {
    w.u8(6);
    for (float v : f.matrix) f32(w, v);
  }
};

}  // namespace

std::vector<uint8_t> filter_list(const std::vector<player::swf::Filter>& filters) {
  ByteWriter w;
  w.u8(static_cast<uint8_t>(filters.size()));
  for (const auto& f : filters) std::visit(FilterWriter{w}, f);
  return std::move(w.data());
}

}  // namespace vantorel::swfwriter
