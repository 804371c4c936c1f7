/*
 * Reads shape tags: style arrays first, then a bit-packed stream of records that becomes a flat
 * list of edges. Styles of all layers are appended to the same vectors, and each layer holds
 * half-open index ranges into them and into the edges. EdgeWalker carries the pen position and the
 * selected styles from record to record, and stamps them on each edge. Byte reads and bit reads
 * share one ByteReader, so bit reading must be back on a byte boundary before the style readers
 * run.
 */
#include "player/swf/read_shape.h"

#include "player/base/bit_reader.h"
#include "player/swf/read_basic.h"

namespace vantorel::player::swf {
namespace {

Rgba read_color(ByteReader& r, uint8_t shape_version) {
  return shape_version >= 3 ? read_rgba(r) : read_rgb(r);
}

uint16_t read_style_count(ByteReader& r, uint8_t shape_version) {
  uint16_t n = r.u8();
  // From version 2 on, 0xff announces a 16-bit count: the bytes ff 2c 01 give 300. In version 1
  // the same ff is simply 255 styles.
  if (n == 0xff && shape_version >= 2) n = r.u16();
  return n;
}

}  // namespace

Gradient read_gradient(ByteReader& r, uint8_t shape_version, bool focal) {
  Gradient g;
  uint8_t head = r.u8();
  // Spread and interpolation sit in bits that files before DefineShape4 leave zero.
  g.spread = static_cast<SpreadMode>(std::min<uint8_t>(head >> 6, 2));
  // The two-bit fields can hold more values than are accepted here, so larger ones are clamped
  // before the cast. A head of 0x53 gives spread 1, interpolation 1 and three stops.
  g.interpolation = static_cast<InterpolationMode>(std::min<uint8_t>((head >> 4) & 3, 1));
  unsigned count = head & 0x0f;
  for (unsigned i = 0; i < count && r.ok(); ++i) {
    GradientStop s;
    s.ratio = r.u8();
    s.color = read_color(r, shape_version);
    g.stops.push_back(s);
  }
  // The focal point follows the stops and is in the stream just for the focal type, so a wrong
  // focal argument would shift all later reads.
  if (focal) g.focal_point = r.fixed8();
  return g;
}

FillStyle read_fill_style(ByteReader& r, uint8_t shape_version) {
  FillStyle f;
  uint8_t type = r.u8();
  switch (type) {
    case 0x00:
      f.color = read_color(r, shape_version);
      return f;
    case 0x10:
    case 0x12:
    case 0x13:
      f.kind = type == 0x10   ? FillKind::LinearGradient
               : type == 0x12 ? FillKind::RadialGradient
                              : FillKind::FocalGradient;
      f.matrix = read_matrix(r);
      f.gradient = read_gradient(r, shape_version, type == 0x13);
      return f;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
      f.kind = FillKind::Bitmap;
      f.bitmap_id = r.u16();
      f.matrix = read_matrix(r);
      // Both low bits are negative flags: 0x40 repeats and is smoothed, 0x41 is smoothed without
      // repeating, 0x42 repeats unsmoothed, 0x43 does neither.
      f.bitmap_repeat = (type & 1) == 0;
      f.bitmap_smoothed = (type & 2) == 0;
      return f;
  }
  // The length of an unknown style can't be known, so reading can't go on. The failure also ends
  // the loops in the array readers.
  r.fail("unknown fill style type " + std::to_string(type) + " at offset " +
         std::to_string(r.absolute_position() - 1));
  return f;
}

void read_fill_styles(ByteReader& r, uint8_t shape_version, std::vector<FillStyle>& out) {
  uint16_t n = read_style_count(r, shape_version);
  for (uint16_t i = 0; i < n && r.ok(); ++i) out.push_back(read_fill_style(r, shape_version));
}

void read_line_style2_flags(ByteReader& r, LineStyle& out, bool& has_fill) {
  // The fields below add up to 16 bits, exactly two bytes, so the caller can go on with byte
  // reads. Keep that sum when changing them.
  BitReader bits(r);
  out.start_cap = static_cast<CapStyle>(std::min<uint32_t>(bits.ub(2), 2));
  out.join = static_cast<JoinStyle>(std::min<uint32_t>(bits.ub(2), 2));
  has_fill = bits.bit();
  out.no_hscale = bits.bit();
  out.no_vscale = bits.bit();
  out.pixel_hinting = bits.bit();
  bits.ub(5);
  out.no_close = bits.bit();
  out.end_cap = static_cast<CapStyle>(std::min<uint32_t>(bits.ub(2), 2));
}

void read_line_styles(ByteReader& r, uint8_t shape_version, std::vector<LineStyle>& out) {
  uint16_t n = read_style_count(r, shape_version);
  for (uint16_t i = 0; i < n && r.ok(); ++i) {
    LineStyle s;
    s.width = r.u16();
    // Before version 4 a line style is just a width and a colour.
    if (shape_version < 4) {
      s.color = read_color(r, shape_version);
      out.push_back(s);
      continue;
    }
    bool has_fill = false;
    read_line_style2_flags(r, s, has_fill);
    // The miter limit sits between the flags and the fill or colour, and is present for miter
    // joins alone.
    if (s.join == JoinStyle::Miter) s.miter_limit = r.fixed8();
    if (has_fill) {
      s.fill = read_fill_style(r, shape_version);
    } else {
      s.color = read_rgba(r);
    }
    out.push_back(s);
  }
}

namespace {

// Walks the shape records, keeping the pen and the selected styles.
class EdgeWalker {
 public:
  EdgeWalker(ByteReader& r, const ShapeRecordOptions& options, Shape& shape)
      : r_(r), options_(options), shape_(shape) {
    // The first layer spans the styles already in the shape, so the caller must have filled both
    // arrays before constructing the walker.
    begin_layer(0, 0);
  }

  void run() {
    BitReader bits(r_);
    fill_bits_ = bits.ub(4);
    line_bits_ = bits.ub(4);
    // A shape that runs to the end of its tag without an end record is complete too.
    while (r_.ok() && !bits.exhausted()) {
      if (bits.bit()) {
        if (!read_edge(bits)) break;
        continue;
      }
      unsigned flags = bits.ub(5);
      if (flags == 0) break;  // EndShapeRecord
      read_style_change(bits, flags);
    }
    // The last layer has no successor to close it, so its edge range is closed here, also after a
    // failed read.
    shape_.layers.back().edges_end = static_cast<uint32_t>(shape_.edges.size());
  }

 private:
  void begin_layer(size_t fills_begin, size_t lines_begin) {
    // Opening a layer closes the one before it: its edges end where the new layer's begin.
    if (!shape_.layers.empty()) shape_.layers.back().edges_end = static_cast<uint32_t>(shape_.edges.size());
    ShapeLayer layer;
    layer.fills_begin = static_cast<uint32_t>(fills_begin);
    layer.fills_end = static_cast<uint32_t>(shape_.fills.size());
    layer.lines_begin = static_cast<uint32_t>(lines_begin);
    layer.lines_end = static_cast<uint32_t>(shape_.lines.size());
    layer.edges_begin = layer.edges_end = static_cast<uint32_t>(shape_.edges.size());
    shape_.layers.push_back(layer);
  }

  // A 1-based index into the current layer's styles to a whole-shape index; out of range
  // selects nothing, as it draws nothing in Flash Player.
  static uint32_t resolve(uint32_t local, uint32_t begin, uint32_t end) {
    // With a layer's range of 3 to 5, local 1 gives 3, local 2 gives 4, and local 3 gives
    // kNoStyle.
    if (local == 0 || local > end - begin) return kNoStyle;
    return begin + local - 1;
  }

  void read_style_change(BitReader& bits, unsigned flags) {
    bool new_styles = flags & 0x10;
    bool has_line = flags & 0x08;
    bool has_fill1 = flags & 0x04;
    bool has_fill0 = flags & 0x02;
    bool has_move = flags & 0x01;
    if (has_move) {
      unsigned n = bits.ub(5);
      // A move sets the pen to absolute coordinates, unlike the deltas of edges.
      pen_.x = Twips(bits.sb(n));
      pen_.y = Twips(bits.sb(n));
    }
    // The indices come before any new style arrays and use the old bit widths, yet refer to the
    // new layer. They are therefore kept raw until that layer exists.
    uint32_t f0 = has_fill0 ? bits.ub(fill_bits_) : 0;
    uint32_t f1 = has_fill1 ? bits.ub(fill_bits_) : 0;
    uint32_t ln = has_line ? bits.ub(line_bits_) : 0;
    if (new_styles) {
      if (!options_.allow_new_styles) {
        r_.fail("new style arrays in a morph shape at offset " + std::to_string(r_.absolute_position()));
        return;
      }
      // The style arrays are read from r_ directly and start on a byte boundary.
      bits.align();
      // Taken before the arrays are appended, so that the new layer covers just the styles added
      // below. begin_layer has to come after the reads, as it takes the current sizes as the ends.
      size_t fills_begin = shape_.fills.size();
      size_t lines_begin = shape_.lines.size();
      read_fill_styles(r_, options_.shape_version, shape_.fills);
      read_line_styles(r_, options_.shape_version, shape_.lines);
      begin_layer(fills_begin, lines_begin);
      // New arrays bring new index widths, which hold for all records until the next change.
      fill_bits_ = bits.ub(4);
      line_bits_ = bits.ub(4);
      // Styles a new layer does not select start unset.
      fill0_ = fill1_ = line_ = kNoStyle;
    }
    // Must be fetched after begin_layer, whose push_back can move the layers in memory.
    const ShapeLayer& layer = shape_.layers.back();
    if (has_fill0) fill0_ = resolve(f0, layer.fills_begin, layer.fills_end);
    if (has_fill1) fill1_ = resolve(f1, layer.fills_begin, layer.fills_end);
    if (has_line) line_ = resolve(ln, layer.lines_begin, layer.lines_end);
  }

  bool read_edge(BitReader& bits) {
    bool straight = bits.bit();
    // The stored width is two less than the real one, so 0 to 15 means 2 to 17 bits.
    unsigned n = bits.ub(4) + 2;
    Edge e;
    e.from = pen_;
    if (straight) {
      int32_t dx = 0, dy = 0;
      // The first bit says that both deltas follow. Without it one more bit picks a vertical or a
      // horizontal line, and the other delta stays 0.
      if (bits.bit()) {
        dx = bits.sb(n);
        dy = bits.sb(n);
      } else if (bits.bit()) {
        dy = bits.sb(n);
      } else {
        dx = bits.sb(n);
      }
      e.to = {pen_.x + Twips(dx), pen_.y + Twips(dy)};
      e.control = e.to;
    } else {
      int32_t cx = bits.sb(n), cy = bits.sb(n);
      int32_t ax = bits.sb(n), ay = bits.sb(n);
      e.curved = true;
      // The control point is relative to the pen and the end point to the control point. From
      // (100, 100), deltas (10, 0) and (0, 20) give control (110, 100) and end (110, 120).
      e.control = {pen_.x + Twips(cx), pen_.y + Twips(cy)};
      e.to = {e.control.x + Twips(ax), e.control.y + Twips(ay)};
    }
    // Tested before the edge is stored, so a truncated record adds no edge and leaves the pen
    // where it was.
    if (!r_.ok()) return false;
    if (shape_.edges.size() >= kMaxEdgesPerShape) {
      r_.fail("more than " + std::to_string(kMaxEdgesPerShape) + " edges in a shape");
      return false;
    }
    e.fill0 = fill0_;
    e.fill1 = fill1_;
    e.line = line_;
    shape_.edges.push_back(e);
    pen_ = e.to;
    return true;
  }

  ByteReader& r_;
  const ShapeRecordOptions& options_;
  Shape& shape_;
  unsigned fill_bits_ = 0, line_bits_ = 0;
  Point pen_;
  uint32_t fill0_ = kNoStyle, fill1_ = kNoStyle, line_ = kNoStyle;
};

}  // namespace

void read_shape_records(ByteReader& r, const ShapeRecordOptions& options, Shape& shape) {
  // The styles are left alone, since the first layer is built from them.
  shape.layers.clear();
  EdgeWalker(r, options, shape).run();
}

Expected<DefineShape> read_define_shape(ByteReader& r, uint8_t version) {
  DefineShape s;
  s.version = version;
  s.id = r.u16();
  s.bounds = read_rect(r);
  // Versions before 4 carry one rectangle, which then serves as both.
  s.edge_bounds = s.bounds;
  if (version >= 4) {
    s.edge_bounds = read_rect(r);
    uint8_t flags = r.u8();
    s.uses_fill_winding = flags & 0x04;
    s.uses_non_scaling_strokes = flags & 0x02;
    s.uses_scaling_strokes = flags & 0x01;
  }
  read_fill_styles(r, version, s.shape.fills);
  read_line_styles(r, version, s.shape.lines);
  read_shape_records(r, {version, true}, s.shape);
  if (!r.ok()) return make_error(r.error());
  return s;
}

}  // namespace vantorel::player::swf
