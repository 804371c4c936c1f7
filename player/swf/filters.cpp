/*
 * Turns a stored filter list into typed filters, kept in list order. parse_filters reads the count
 * and then each id, and passes one shared ByteReader to the function for that id, which must
 * consume exactly its filter's bytes or the next id is read from the wrong place. Read errors
 * collect in the ByteReader and are checked after the loop, so a list that fails part way gives an
 * error and no filters.
 */
#include "player/swf/filters.h"

#include "player/base/bit_reader.h"
#include "player/swf/read_basic.h"

namespace vantorel::player::swf {
namespace {

// The trailing flag byte: inner, knockout, composite source, then on-top (bevels) and the
// pass count in the remaining bits.
FilterFlags read_flags(ByteReader& r, bool has_on_top) {
  // Both layouts fill one byte: three flags and 5 pass bits, or four flags and 4 pass bits.
  BitReader b(r);
  FilterFlags f;
  f.inner = b.bit();
  f.knockout = b.bit();
  f.composite_source = b.bit();
  if (has_on_top) f.on_top = b.bit();
  f.passes = static_cast<uint8_t>(b.ub(has_on_top ? 4 : 5));
  return f;
}

// The fields after the colours, as drop shadows, glows, bevels and gradient filters store
// them; a glow has no angle or distance.
template <typename Filter>
void read_shadow_fields(ByteReader& r, Filter& f, bool has_on_top) {
  f.blur_x = r.fixed16();
  f.blur_y = r.fixed16();
  // Settled at compile time by whether Filter has an angle member.
  if constexpr (requires { f.angle; }) {
    f.angle = r.fixed16();
    f.distance = r.fixed16();
  }
  f.strength = r.fixed8();
  f.flags = read_flags(r, has_on_top);
}

template <typename Filter>
Filter read_one_colour(ByteReader& r) {
  Filter f;
  f.color = read_rgba(r);
  read_shadow_fields(r, f, false);
  return f;
}

BlurFilter read_blur(ByteReader& r) {
  BlurFilter f;
  f.blur_x = r.fixed16();
  f.blur_y = r.fixed16();
  // The pass count sits in the top 5 bits: 0x18 gives 3 passes.
  f.passes = static_cast<uint8_t>(r.u8() >> 3);
  return f;
}

BevelFilter read_bevel(ByteReader& r) {
  BevelFilter f;
  f.shadow_color = read_rgba(r);
  f.highlight_color = read_rgba(r);
  read_shadow_fields(r, f, true);
  return f;
}

GradientFilter read_gradient_filter(ByteReader& r, bool bevel) {
  GradientFilter f;
  f.bevel = bevel;
  unsigned n = r.u8();
  // The colours are stored together ahead of the ratios, hence two loops over the same count.
  for (unsigned i = 0; i < n && r.ok(); ++i) f.colors.push_back(read_rgba(r));
  for (unsigned i = 0; i < n && r.ok(); ++i) f.ratios.push_back(r.u8());
  read_shadow_fields(r, f, true);
  return f;
}

ConvolutionFilter read_convolution(ByteReader& r) {
  ConvolutionFilter f;
  f.matrix_x = r.u8();
  f.matrix_y = r.u8();
  f.divisor = r.f32();
  f.bias = r.f32();
  size_t n = size_t{f.matrix_x} * f.matrix_y;
  // Each entry takes 4 bytes, so a 3 by 3 matrix needs 36 left. Checking first keeps a short list
  // from growing the matrix towards its largest size, 255 * 255 entries.
  if (n * 4 > r.remaining()) {
    r.fail("convolution matrix past the end");
    return f;
  }
  for (size_t i = 0; i < n; ++i) f.matrix.push_back(r.f32());
  f.default_color = read_rgba(r);
  uint8_t flags = r.u8();
  f.clamp = flags & 0x02;
  f.preserve_alpha = flags & 0x01;
  return f;
}

ColorMatrixFilter read_color_matrix(ByteReader& r) {
  ColorMatrixFilter f;
  for (float& v : f.matrix) v = r.f32();
  return f;
}

}  // namespace

Expected<std::vector<Filter>> parse_filters(std::span<const uint8_t> filter_list) {
  ByteReader r(filter_list);
  unsigned count = r.u8();
  std::vector<Filter> out;
  for (unsigned i = 0; i < count && r.ok(); ++i) {
    uint8_t id = r.u8();
    switch (id) {
      case 0: out.emplace_back(read_one_colour<DropShadowFilter>(r)); break;
      case 1: out.emplace_back(read_blur(r)); break;
      case 2: out.emplace_back(read_one_colour<GlowFilter>(r)); break;
      case 3: out.emplace_back(read_bevel(r)); break;
      case 4: out.emplace_back(read_gradient_filter(r, false)); break;
      case 5: out.emplace_back(read_convolution(r)); break;
      case 6: out.emplace_back(read_color_matrix(r)); break;
      case 7: out.emplace_back(read_gradient_filter(r, true)); break;
      // An unknown filter's length is unknown too, so the next id cannot be found and the whole
      // list is refused.
      default: return make_error("unknown filter " + std::to_string(id));
    }
  }
  // A filter cut short has already been appended by now; returning the error drops it.
  if (!r.ok()) return make_error(r.error());
  return out;
}

}  // namespace vantorel::player::swf
