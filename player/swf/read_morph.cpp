/*
 * Reads a morph shape into two parallel states, start and end. Fills, lines and gradient stops are
 * stored as pairs and appended to both sides together, so an index means the same style in each.
 * The two edge lists come after the styles, one behind the other, and each is read into a
 * temporary Shape holding its side's styles. The end edges then take over the start edges' style
 * choices.
 */
#include "player/swf/read_morph.h"

#include "player/swf/read_basic.h"
#include "player/swf/read_shape.h"

namespace vantorel::player::swf {
namespace {

// Morph styles hold a start and an end state of the same style; colours are always RGBA.
constexpr uint8_t kMorphColorVersion = 3;

void read_morph_gradient(ByteReader& r, bool focal, Gradient& start, Gradient& end) {
  // The head byte packs spread (2 bits), interpolation (2 bits) and stop count (4 bits): 0x42
  // gives spread 1, interpolation 0 and 2 stops. Values beyond the known modes are lowered to the
  // last one, so spread 3 becomes 2.
  uint8_t head = r.u8();
  start.spread = end.spread = static_cast<SpreadMode>(std::min<uint8_t>(head >> 6, 2));
  start.interpolation = end.interpolation =
      static_cast<InterpolationMode>(std::min<uint8_t>((head >> 4) & 3, 1));
  unsigned count = head & 0x0f;
  for (unsigned i = 0; i < count && r.ok(); ++i) {
    GradientStop a, b;
    a.ratio = r.u8();
    a.color = read_rgba(r);
    b.ratio = r.u8();
    b.color = read_rgba(r);
    start.stops.push_back(a);
    end.stops.push_back(b);
  }
  // Only focal gradients store these two values; reading them for other kinds would shift
  // everything after.
  if (focal) {
    start.focal_point = r.fixed8();
    end.focal_point = r.fixed8();
  }
}

void read_morph_fill(ByteReader& r, FillStyle& start, FillStyle& end) {
  uint8_t type = r.u8();
  switch (type) {
    case 0x00:
      // The kind is not set here, so a solid fill relies on the default in FillStyle.
      start.color = read_rgba(r);
      end.color = read_rgba(r);
      return;
    case 0x10:
    case 0x12:
    case 0x13:
      start.kind = end.kind = type == 0x10   ? FillKind::LinearGradient
                              : type == 0x12 ? FillKind::RadialGradient
                                             : FillKind::FocalGradient;
      start.matrix = read_matrix(r);
      end.matrix = read_matrix(r);
      read_morph_gradient(r, type == 0x13, start.gradient, end.gradient);
      return;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
      start.kind = end.kind = FillKind::Bitmap;
      start.bitmap_id = end.bitmap_id = r.u16();
      start.matrix = read_matrix(r);
      end.matrix = read_matrix(r);
      // The low bits are inverted flags: 0x41 is smoothed without repeat, 0x42 repeats without
      // smoothing.
      start.bitmap_repeat = end.bitmap_repeat = (type & 1) == 0;
      start.bitmap_smoothed = end.bitmap_smoothed = (type & 2) == 0;
      return;
  }
  // The type byte is already consumed, hence the - 1 to report its own offset.
  r.fail("unknown morph fill style type " + std::to_string(type) + " at offset " +
         std::to_string(r.absolute_position() - 1));
}

uint16_t read_count(ByteReader& r) {
  uint16_t n = r.u8();
  // 0xff announces a 16-bit count: ff 2c 01 gives 300.
  if (n == 0xff) n = r.u16();
  return n;
}

void read_morph_fills(ByteReader& r, DefineMorphShape& m) {
  uint16_t n = read_count(r);
  for (uint16_t i = 0; i < n && r.ok(); ++i) {
    FillStyle a, b;
    read_morph_fill(r, a, b);
    m.start_fills.push_back(a);
    m.end_fills.push_back(b);
  }
}

void read_morph_lines(ByteReader& r, uint8_t version, DefineMorphShape& m) {
  uint16_t n = read_count(r);
  for (uint16_t i = 0; i < n && r.ok(); ++i) {
    LineStyle a, b;
    // Both widths come before anything the two states share.
    a.width = r.u16();
    b.width = r.u16();
    if (version >= 2) {
      bool has_fill = false;
      read_line_style2_flags(r, a, has_fill);
      if (a.join == JoinStyle::Miter) a.miter_limit = r.fixed8();
      // Copying a into b shares the flags, joins and miter limit but would also overwrite the end
      // width. With widths 20 and 60, b must come out of this with 60.
      uint16_t keep_width = b.width;
      b = a;
      b.width = keep_width;
      // A line has either a fill pair or a colour pair in the data, not both.
      if (has_fill) {
        FillStyle fa, fb;
        read_morph_fill(r, fa, fb);
        a.fill = fa;
        b.fill = fb;
      } else {
        a.color = read_rgba(r);
        b.color = read_rgba(r);
      }
    } else {
      a.color = read_rgba(r);
      b.color = read_rgba(r);
    }
    m.start_lines.push_back(a);
    m.end_lines.push_back(b);
  }
}

}  // namespace

Expected<DefineMorphShape> read_define_morph_shape(ByteReader& r, uint8_t version) {
  DefineMorphShape m;
  m.version = version;
  m.id = r.u16();
  m.start_bounds = read_rect(r);
  m.end_bounds = read_rect(r);
  // Version 1 stores no edge bounds, so the shape bounds stand in; version 2 overwrites them
  // below.
  m.start_edge_bounds = m.start_bounds;
  m.end_edge_bounds = m.end_bounds;
  if (version >= 2) {
    m.start_edge_bounds = read_rect(r);
    m.end_edge_bounds = read_rect(r);
    uint8_t flags = r.u8();
    m.uses_non_scaling_strokes = flags & 0x02;
    m.uses_scaling_strokes = flags & 0x01;
  }
  uint32_t end_offset = r.u32();
  // The offset counts from the byte after its own field, so the position is taken before any style
  // is read.
  size_t offset_base = r.position();
  read_morph_fills(r, m);
  read_morph_lines(r, version, m);

  Shape start;
  start.fills = m.start_fills;
  start.lines = m.start_lines;
  read_shape_records(r, {kMorphColorVersion, false}, start);
  if (!r.ok()) return make_error(r.error());

  // The end edges start where the offset says; when it points elsewhere than the rest of the
  // tag (0 is common in hand-made files), they follow the start edges.
  size_t end_at = offset_base + end_offset;
  // With base 40, offset 100 and the reader at 138, this skips 2 bytes. An offset pointing
  // backwards or past the end is ignored.
  if (end_offset != 0 && end_at > r.position() && end_at - r.position() <= r.remaining()) {
    r.skip(end_at - r.position());
  }
  Shape end;
  end.fills = m.end_fills;
  end.lines = m.end_lines;
  read_shape_records(r, {kMorphColorVersion, false}, end);
  if (!r.ok()) return make_error(r.error());

  m.start_edges = std::move(start.edges);
  m.end_edges = std::move(end.edges);
  // Edges are paired by index, and the end edge's own style choices are replaced. If the lists
  // differ in length, the loop stops at the shorter and surplus end edges keep what they were read
  // with.
  for (size_t i = 0; i < m.end_edges.size() && i < m.start_edges.size(); ++i) {
    m.end_edges[i].fill0 = m.start_edges[i].fill0;
    m.end_edges[i].fill1 = m.start_edges[i].fill1;
    m.end_edges[i].line = m.start_edges[i].line;
  }
  return m;
}

}  // namespace vantorel::player::swf
