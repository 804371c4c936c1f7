/*
 * Turns resolved shapes and morph shapes back into SWF records. The body functions lay out a tag's
 * fields and leave the edges to RecordWriter, which follows the pen and the selected styles as a
 * reader would and emits a style change only where an edge disagrees with them. Edges name styles
 * by whole-shape index, while the records need indices local to the current layer. Style arrays
 * are bytes and edge records are bits, both going to the same buffer, so their order and alignment
 * matter.
 */
#include "tools/swfwriter/write_shape.h"

#include <algorithm>
#include <memory>

#include "tools/swfwriter/write_basic.h"

namespace vantorel::swfwriter {

using swf::kNoStyle;

namespace {

void write_color(ByteWriter& w, swf::Rgba c, uint8_t shape_version) {
  if (shape_version >= 3) {
    write_rgba(w, c);
  } else {
    write_rgb(w, c);
  }
}

// Counts up to 254 take one byte. From 255 on, 0xff announces a 16-bit count, so 300 is written as
// FF 2C 01.
void write_count(ByteWriter& w, size_t n) {
  if (n < 0xff) {
    w.u8(static_cast<uint8_t>(n));
    return;
  }
  w.u8(0xff);
  w.u16(static_cast<uint16_t>(n));
}

// Spread takes the top two bits, interpolation the next two and the stop count the low four. The
// cap of 15 must match the loops that write the stops, or a reader would lose its place. Spread 1,
// interpolation 0 and three stops give 0x43.
uint8_t gradient_head(const swf::Gradient& g) {
  return static_cast<uint8_t>((static_cast<unsigned>(g.spread) << 6) |
                              (static_cast<unsigned>(g.interpolation) << 4) |
                              std::min<size_t>(g.stops.size(), 15));
}

void write_gradient(ByteWriter& w, const swf::Gradient& g, bool focal, uint8_t shape_version) {
  w.u8(gradient_head(g));
  for (size_t i = 0; i < g.stops.size() && i < 15; ++i) {
    w.u8(g.stops[i].ratio);
    write_color(w, g.stops[i].color, shape_version);
  }
  if (focal) w.fixed8(g.focal_point);
}

void write_line_style2_flags(ByteWriter& w, const swf::LineStyle& l) {
  // The fields add up to exactly 16 bits, so what follows starts on a byte boundary.
  BitWriter b(w);
  b.ub(2, static_cast<uint32_t>(l.start_cap));
  b.ub(2, static_cast<uint32_t>(l.join));
  b.bit(l.fill.has_value());
  b.bit(l.no_hscale);
  b.bit(l.no_vscale);
  b.bit(l.pixel_hinting);
  b.ub(5, 0);
  b.bit(l.no_close);
  b.ub(2, static_cast<uint32_t>(l.end_cap));
}

// Local (1-based, 0 for none) index of a whole-shape style index within [begin, end).
uint32_t local(uint32_t global, uint32_t begin, uint32_t end) {
  // In a layer with fills 3 to 5, index 4 becomes 2. A style from another layer becomes 0, since
  // the records can't refer to it.
  if (global == kNoStyle || global < begin || global >= end) return 0;
  return global - begin + 1;
}

// Good for one write() call: the pen and the selected styles start out as they are at the
// beginning of a record stream and aren't reset afterwards.
class RecordWriter {
 public:
  RecordWriter(ByteWriter& w, uint8_t version) : w_(w), version_(version) {}

  void write(const swf::Shape& shape, bool with_styles) {
    std::vector<swf::ShapeLayer> layers = shape.layers;
    // A shape without layers is treated as a single one spanning all its styles and edges.
    if (layers.empty()) {
      layers.push_back({0, uint32_t(shape.fills.size()), 0, uint32_t(shape.lines.size()), 0,
                        uint32_t(shape.edges.size())});
    }
    layer_ = layers[0];
    if (with_styles) write_styles(shape, layer_);
    set_bits(layer_);
    // Created only now because the style arrays above write whole bytes to the same buffer.
    bits_ = std::make_unique<BitWriter>(w_);
    bits_->ub(4, fill_bits_);
    bits_->ub(4, line_bits_);
    for (size_t i = 0; i < layers.size(); ++i) {
      if (i > 0) start_layer(shape, layers[i]);
      for (uint32_t e = layers[i].edges_begin; e < layers[i].edges_end && e < shape.edges.size(); ++e) {
        edge(shape.edges[e]);
      }
    }
    bits_->ub(6, 0);  // EndShapeRecord
    // Ends the bit stream, so that bytes the caller writes next come after the last record.
    bits_.reset();
  }

 private:
  void write_styles(const swf::Shape& shape, const swf::ShapeLayer& l) {
    write_count(w_, l.fills_end - l.fills_begin);
    for (uint32_t i = l.fills_begin; i < l.fills_end; ++i) write_fill_style(w_, shape.fills[i], version_);
    write_count(w_, l.lines_end - l.lines_begin);
    for (uint32_t i = l.lines_begin; i < l.lines_end; ++i) write_line_style(w_, shape.lines[i], version_);
  }

  void set_bits(const swf::ShapeLayer& l) {
    // Indices are one-based with 0 for none, so the field must hold the count itself: three fills
    // need 2 bits, four need 3.
    fill_bits_ = unsigned_bits(l.fills_end - l.fills_begin);
    line_bits_ = unsigned_bits(l.lines_end - l.lines_begin);
  }

  void start_layer(const swf::Shape& shape, const swf::ShapeLayer& l) {
    // Flags: new styles, line, fill1, fill0 (all set to none; edges select their own).
    bits_->ub(6, 0b011110);
    // These still use the previous layer's widths, as the new ones apply only after the new style
    // arrays.
    bits_->ub(fill_bits_, 0);
    bits_->ub(fill_bits_, 0);
    bits_->ub(line_bits_, 0);
    // Pads to a whole byte, where the style arrays begin. Without it, their bytes would mix with
    // pending bits.
    bits_->flush();
    write_styles(shape, l);
    layer_ = l;
    set_bits(l);
    bits_->ub(4, fill_bits_);
    bits_->ub(4, line_bits_);
    fill0_ = fill1_ = line_ = 0;
  }

  void edge(const swf::Edge& e) {
    uint32_t f0 = local(e.fill0, layer_.fills_begin, layer_.fills_end);
    uint32_t f1 = local(e.fill1, layer_.fills_begin, layer_.fills_end);
    uint32_t ln = local(e.line, layer_.lines_begin, layer_.lines_end);
    // Edges that don't join up need a move, as records hold only distances from the pen.
    bool move = e.from != pen_;
    if (move || f0 != fill0_ || f1 != fill1_ || ln != line_) style_change(e.from, move, f0, f1, ln);
    // For a curve this is the distance to the control point; the distance from there to the end
    // follows separately.
    int32_t dx = (e.curved ? e.control.x : e.to.x).value - e.from.x.value;
    int32_t dy = (e.curved ? e.control.y : e.to.y).value - e.from.y.value;
    if (e.curved) {
      int32_t ax = e.to.x.value - e.control.x.value, ay = e.to.y.value - e.control.y.value;
      // The width is stored less 2 in four bits, which allows 2 to 17. A largest distance of 100
      // needs 8 bits and stores 6.
      unsigned n = check_bits(std::max({signed_bits(dx), signed_bits(dy), signed_bits(ax), signed_bits(ay), 2u}), 17);
      bits_->ub(2, 0b10);
      bits_->ub(4, n - 2);
      bits_->sb(n, dx);
      bits_->sb(n, dy);
      bits_->sb(n, ax);
      bits_->sb(n, ay);
    } else {
      unsigned n = check_bits(std::max({signed_bits(dx), signed_bits(dy), 2u}), 17);
      bits_->ub(2, 0b11);
      bits_->ub(4, n - 2);
      // A line along one axis stores a single distance and a bit telling which axis. From (0, 0)
      // to (0, -40) that is a vertical line of -40 in 7 bits. A line of no length also takes this
      // path, as a vertical distance of 0.
      if (dx != 0 && dy != 0) {
        bits_->bit(true);
        bits_->sb(n, dx);
        bits_->sb(n, dy);
      } else {
        bits_->bit(false);
        bits_->bit(dx == 0);
        bits_->sb(n, dx == 0 ? dy : dx);
      }
    }
    pen_ = e.to;
  }

  // Flags run from line to fill1, fill0 and move, but their values follow in the opposite order.
  // Six clear bits would read as the end of the shape, so edge() calls this only when something
  // differs.
  void style_change(swf::Point to, bool move, uint32_t f0, uint32_t f1, uint32_t ln) {
    bool s0 = f0 != fill0_, s1 = f1 != fill1_, sl = ln != line_;
    bits_->bit(false);
    bits_->bit(false);  // new styles
    bits_->bit(sl);
    bits_->bit(s1);
    bits_->bit(s0);
    bits_->bit(move);
    if (move) {
      // A move gives the position from the shape's origin, not from the pen.
      unsigned n = check_bits(std::max(signed_bits(to.x.value), signed_bits(to.y.value)), 31);
      bits_->ub(5, n);
      bits_->sb(n, to.x.value);
      bits_->sb(n, to.y.value);
    }
    if (s0) bits_->ub(fill_bits_, f0);
    if (s1) bits_->ub(fill_bits_, f1);
    if (sl) bits_->ub(line_bits_, ln);
    fill0_ = f0;
    fill1_ = f1;
    line_ = ln;
    pen_ = to;
  }

  ByteWriter& w_;
  uint8_t version_;
  std::unique_ptr<BitWriter> bits_;
  swf::ShapeLayer layer_;
  unsigned fill_bits_ = 0, line_bits_ = 0;
  uint32_t fill0_ = 0, fill1_ = 0, line_ = 0;
  swf::Point pen_;
};

// The morph's end shape: the same edges without styles.
swf::Shape end_shape_of(const swf::DefineMorphShape& m) {
  swf::Shape s;
  s.edges = m.end_edges;
  // Styles belong to the start shape, so the end records carry only moves and distances.
  for (auto& e : s.edges) e.fill0 = e.fill1 = e.line = kNoStyle;
  return s;
}

// Kind, bitmap and stop count come from the start style; only colors, ratios, matrices and the
// focal point are written in pairs.
void write_morph_fill(ByteWriter& w, const swf::FillStyle& a, const swf::FillStyle& b) {
  w.u8(a.type_code());
  switch (a.kind) {
    case swf::FillKind::Solid:
      write_rgba(w, a.color);
      write_rgba(w, b.color);
      return;
    case swf::FillKind::LinearGradient:
    case swf::FillKind::RadialGradient:
    case swf::FillKind::FocalGradient: {
      write_matrix(w, a.matrix);
      write_matrix(w, b.matrix);
      w.u8(gradient_head(a.gradient));
      size_t n = std::min<size_t>(a.gradient.stops.size(), 15);
      for (size_t i = 0; i < n; ++i) {
        w.u8(a.gradient.stops[i].ratio);
        write_rgba(w, a.gradient.stops[i].color);
        // Each start stop needs a partner, so a missing end stop repeats the start one and doesn't
        // change during the morph.
        const auto& end = i < b.gradient.stops.size() ? b.gradient.stops[i] : a.gradient.stops[i];
        w.u8(end.ratio);
        write_rgba(w, end.color);
      }
      if (a.kind == swf::FillKind::FocalGradient) {
        w.fixed8(a.gradient.focal_point);
        w.fixed8(b.gradient.focal_point);
      }
      return;
    }
    case swf::FillKind::Bitmap:
      w.u16(a.bitmap_id);
      write_matrix(w, a.matrix);
      write_matrix(w, b.matrix);
      return;
  }
}

void write_morph_line(ByteWriter& w, const swf::LineStyle& a, const swf::LineStyle& b, uint8_t version) {
  w.u16(a.width);
  w.u16(b.width);
  if (version >= 2) {
    write_line_style2_flags(w, a);
    if (a.join == swf::JoinStyle::Miter) w.fixed8(a.miter_limit);
    if (a.fill) {
      write_morph_fill(w, *a.fill, b.fill ? *b.fill : *a.fill);
      // A line with a fill has no plain colors, so the pair below must be skipped.
      return;
    }
  }
  write_rgba(w, a.color);
  write_rgba(w, b.color);
}

}  // namespace

void write_fill_style(ByteWriter& w, const swf::FillStyle& f, uint8_t shape_version) {
  w.u8(f.type_code());
  switch (f.kind) {
    case swf::FillKind::Solid:
      write_color(w, f.color, shape_version);
      return;
    case swf::FillKind::LinearGradient:
    case swf::FillKind::RadialGradient:
    case swf::FillKind::FocalGradient:
      write_matrix(w, f.matrix);
      write_gradient(w, f.gradient, f.kind == swf::FillKind::FocalGradient, shape_version);
      return;
    case swf::FillKind::Bitmap:
      w.u16(f.bitmap_id);
      write_matrix(w, f.matrix);
      return;
  }
}

void write_line_style(ByteWriter& w, const swf::LineStyle& l, uint8_t shape_version) {
  w.u16(l.width);
  if (shape_version < 4) {
    write_color(w, l.color, shape_version);
    return;
  }
  write_line_style2_flags(w, l);
  // The limit is present only for miter joins, which the reader learns from the flags just
  // written.
  if (l.join == swf::JoinStyle::Miter) w.fixed8(l.miter_limit);
  if (l.fill) {
    write_fill_style(w, *l.fill, shape_version);
  } else {
    write_rgba(w, l.color);
  }
}

void write_shape_records(ByteWriter& w, const swf::Shape& shape, uint8_t shape_version) {
  RecordWriter(w, shape_version).write(shape, true);
}

void write_shape_records_only(ByteWriter& w, const swf::Shape& shape) {
  // The version affects only how styles are written, and none are here.
  RecordWriter(w, 1).write(shape, false);
}

std::vector<uint8_t> define_shape_body(const swf::DefineShape& s) {
  ByteWriter w;
  w.u16(s.id);
  write_rect(w, s.bounds);
  if (s.version >= 4) {
    write_rect(w, s.edge_bounds);
    w.u8(static_cast<uint8_t>((s.uses_fill_winding ? 4 : 0) | (s.uses_non_scaling_strokes ? 2 : 0) |
                              (s.uses_scaling_strokes ? 1 : 0)));
  }
  write_shape_records(w, s.shape, s.version);
  return std::move(w.data());
}

std::vector<uint8_t> define_morph_shape_body(const swf::DefineMorphShape& m) {
  ByteWriter w;
  w.u16(m.id);
  write_rect(w, m.start_bounds);
  write_rect(w, m.end_bounds);
  if (m.version >= 2) {
    write_rect(w, m.start_edge_bounds);
    write_rect(w, m.end_edge_bounds);
    w.u8(static_cast<uint8_t>((m.uses_non_scaling_strokes ? 2 : 0) | (m.uses_scaling_strokes ? 1 : 0)));
  }
  // Remembers where the offset goes, since its value is known only once the start edges are
  // written.
  size_t offset_at = w.size();
  w.u32(0);
  write_count(w, m.start_fills.size());
  for (size_t i = 0; i < m.start_fills.size(); ++i) {
    write_morph_fill(w, m.start_fills[i], i < m.end_fills.size() ? m.end_fills[i] : m.start_fills[i]);
  }
  write_count(w, m.start_lines.size());
  for (size_t i = 0; i < m.start_lines.size(); ++i) {
    write_morph_line(w, m.start_lines[i], i < m.end_lines.size() ? m.end_lines[i] : m.start_lines[i], m.version);
  }
  // Has no layers, so one covers everything. The fills and lines are here for their counts, which
  // set the index widths; the styles themselves are already written as pairs.
  swf::Shape start;
  start.fills = m.start_fills;
  start.lines = m.start_lines;
  start.edges = m.start_edges;
  RecordWriter(w, 3).write(start, false);
  // Measured from the byte after the field: with the field at 20 and the end edges at 124, it is
  // 100.
  w.patch_u32(offset_at, static_cast<uint32_t>(w.size() - offset_at - 4));
  RecordWriter(w, 3).write(end_shape_of(m), false);
  return std::move(w.data());
}

}  // namespace vantorel::swfwriter
