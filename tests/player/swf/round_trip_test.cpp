// Records written by our writer read back equal, over one table of cases.

#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "player/swf/reader.h"

namespace vantorel::player::swf {
namespace {

using swfwriter::ShapeBuilder;
using testing::tag;

// Builds one record of many kinds, writes it into a small movie, reads that back and demands
// equality. The helper functions produce the records, cases() pairs them with names, and the
// parameterised RoundTrip test runs the same steps on each pair: make, write with movie_of, parse
// with read_movie, clear the offsets, compare. Helpers favour uneven, signed and extreme values,
// so swapped or shortened fields break the comparison. Three plain tests at the end cover what the
// table cannot: unknown tags, exact bytes and damaged input.
Matrix matrix(double a, double b, double c, double d, int32_t tx, int32_t ty) {
  Matrix m;
  m.a = Fixed16::from_double(a);
  m.b = Fixed16::from_double(b);
  m.c = Fixed16::from_double(c);
  m.d = Fixed16::from_double(d);
  m.tx = Twips(tx);
  m.ty = Twips(ty);
  return m;
}

// Stops are spread evenly over the ratio range 0 to 255, with colours that change from stop to
// stop so a reordering shows. With alpha off, each stop is opaque, which is what a record without
// an alpha channel must read back as.
Gradient gradient(SpreadMode spread, InterpolationMode interp, int stops, bool alpha) {
  Gradient g;
  g.spread = spread;
  g.interpolation = interp;
  for (int i = 0; i < stops; ++i) {
    // Three stops give ratios 0, 127 and 255. The max keeps a single stop from dividing by zero.
    g.stops.push_back({static_cast<uint8_t>(i * 255 / std::max(stops - 1, 1)),
                       {uint8_t(i * 17), uint8_t(255 - i * 9), uint8_t(i * 3), alpha ? uint8_t(i * 16) : uint8_t(255)}});
  }
  return g;
}

FillStyle gradient_fill(FillKind kind, Gradient g, Matrix m) {
  FillStyle f;
  f.kind = kind;
  f.gradient = std::move(g);
  f.matrix = m;
  return f;
}

FillStyle bitmap_fill(uint16_t id, bool repeat, bool smoothed) {
  FillStyle f;
  f.kind = FillKind::Bitmap;
  f.bitmap_id = id;
  f.bitmap_repeat = repeat;
  f.bitmap_smoothed = smoothed;
  // Bitmap fills map bitmap pixels to twips, so a scale of 20 draws one bitmap pixel as one stage
  // pixel.
  f.matrix = matrix(20, 0, 0, 20, -100, 50);
  return f;
}

// One closed square per fill, each with its own line when there are lines.
DefineShape shape_with(uint8_t version, const std::vector<FillStyle>& fills,
                       const std::vector<LineStyle>& lines) {
  ShapeBuilder b;
  std::vector<uint32_t> fi, li;
  for (const auto& f : fills) fi.push_back(b.add_fill(f));
  for (const auto& l : lines) li.push_back(b.add_line(l));
  // The longer list decides the number of squares. Past the end of the shorter list a square gets
  // kNoStyle, so a shape may have fills only or lines only.
  size_t n = std::max(fi.size(), li.size());
  for (size_t i = 0; i < n; ++i) {
    b.fill1(i < fi.size() ? fi[i] : kNoStyle);
    b.line(i < li.size() ? li[i] : kNoStyle);
    // Squares are 200 wide and 300 apart, so they never touch. The height grows by one twip per
    // square, which makes the edges of each one different from its neighbour's.
    b.rect(static_cast<int32_t>(i) * 300 - 2000, -150, 200, 200 + static_cast<int32_t>(i));
  }
  DefineShape s;
  s.version = version;
  s.id = 7;
  s.shape = b.shape();
  s.bounds = s.edge_bounds = b.bounds();
  // Only version 4 stores edge bounds of its own, so they are set unlike the shape bounds to show
  // a mix-up. For lower versions the two must stay equal, since the record has just one rectangle
  // to read them from.
  if (version == 4) s.edge_bounds = {Twips(-1), Twips(2), Twips(-3), Twips(4)};
  return s;
}

// One flag drives four booleans, with no_vscale as the inverse of no_hscale, so a swap of those
// two bits is caught for either value of the flag.
LineStyle line2(CapStyle start, CapStyle end, JoinStyle join, bool flags, std::optional<FillStyle> fill) {
  LineStyle l;
  l.width = 60;
  // The record holds either a colour or a fill for a line. With a fill no colour is written, so
  // opaque black is used as the value the comparison expects.
  l.color = fill ? Rgba{0, 0, 0, 255} : Rgba{9, 8, 7, 6};
  l.start_cap = start;
  l.end_cap = end;
  l.join = join;
  // The miter limit is stored only with a miter join, so setting it for another join would be lost
  // in writing and fail the comparison.
  if (join == JoinStyle::Miter) l.miter_limit = Fixed8::from_double(3.5);
  l.no_hscale = flags;
  l.no_vscale = !flags;
  l.pixel_hinting = flags;
  l.no_close = flags;
  l.fill = std::move(fill);
  return l;
}

// Covers style lists that are replaced in the middle of a shape. After new_layer the fills and
// lines are added anew, so an index taken from add_fill belongs to the layer it was added in and
// must not be carried over.
DefineShape layered_shape() {
  ShapeBuilder b;
  b.fill1(b.add_fill(FillStyle::solid({1, 2, 3, 255})));
  b.rect(0, 0, 100, 100);
  b.new_layer();
  uint32_t f = b.add_fill(FillStyle::solid({4, 5, 6, 255}));
  uint32_t g = b.add_fill(FillStyle::solid({7, 8, 9, 255}));
  LineStyle l;
  l.width = 1;
  b.line(b.add_line(l));
  // Two different fills on the two sides of one path, so that exchanging the sides shows up.
  b.fill0(f);
  b.fill1(g);
  b.move_to(-50, -60);
  b.line_to(-50, 70);     // vertical
  b.line_to(80, 70);      // horizontal
  // Coordinates are absolute and the record stores differences. From (80, 70) to the control point
  // is (-30080, 29930), and from there to the end point is (62000, -62000). The last pair needs 17
  // signed bits, the widest an edge record allows.
  b.curve_to(-30000, 30000, 32000, -32000);  // wide deltas
  b.new_layer();          // a layer with no styles and no edges
  b.new_layer();
  b.fill0(b.add_fill(FillStyle::solid({10, 11, 12, 255})));
  b.ellipse(0, 0, 500, 250);
  DefineShape s;
  s.version = 2;
  s.id = 3;
  s.shape = b.shape();
  s.bounds = s.edge_bounds = b.bounds();
  return s;
}

// A style count of 255 or more does not fit the one-byte field and is written as 0xff followed by
// a 16-bit count. Each colour spells out its index, so fill 299 is {43, 1, 0} and a list shifted
// by one entry cannot compare equal.
DefineShape many_fills_shape() {
  std::vector<FillStyle> fills;
  for (int i = 0; i < 300; ++i) fills.push_back(FillStyle::solid({uint8_t(i), uint8_t(i >> 8), 0, 255}));
  return shape_with(2, fills, {});
}

// A morph record stores its start and end styles in pairs, so both lists must have the same length
// and the same kinds in the same order. The builder keeps to this by copying the start side and
// then changing only values that may differ between the two ends.
DefineMorphShape morph(uint8_t version) {
  DefineMorphShape m;
  m.version = version;
  m.id = 12;
  m.start_bounds = m.start_edge_bounds = {Twips(0), Twips(200), Twips(0), Twips(200)};
  m.end_bounds = m.end_edge_bounds = {Twips(-100), Twips(400), Twips(-10), Twips(300)};
  if (version == 2) {
    // Separate edge bounds and the scaling flag exist only in the second version of the record. In
    // version 1 the edge bounds stay equal to the plain ones.
    m.start_edge_bounds = {Twips(1), Twips(2), Twips(3), Twips(4)};
    m.uses_scaling_strokes = true;
  }
  m.start_fills = {FillStyle::solid({255, 0, 0, 255}),
                   gradient_fill(FillKind::LinearGradient, gradient(SpreadMode::Pad, InterpolationMode::Normal, 3, true),
                                 matrix(0.1, 0, 0, 0.1, 100, 100)),
                   gradient_fill(FillKind::FocalGradient, gradient(SpreadMode::Reflect, InterpolationMode::Linear, 2, true),
                                 matrix(0.05, 0.01, -0.01, 0.05, 0, 0)),
                   bitmap_fill(5, false, true)};
  // The copy comes before the edits, so kind, stop count, spread and bitmap id agree on both
  // sides. Changing one of these on one side only would describe a pair the record cannot hold.
  m.end_fills = m.start_fills;
  m.end_fills[0].color = {0, 0, 255, 128};
  m.end_fills[1].matrix = matrix(0.2, 0.5, -0.5, 0.2, -300, 400);
  // The last stop moves from 255 at the start to 100 at the end, so each side must keep its own
  // ratio.
  m.end_fills[1].gradient.stops[2].ratio = 100;
  // Both focal points are set after the copy and differ in sign: raw 8.8 values -128 and 192.
  m.start_fills[2].gradient.focal_point = Fixed8::from_double(-0.5);
  m.end_fills[2].gradient.focal_point = Fixed8::from_double(0.75);
  m.end_fills[3].matrix = matrix(-1, 0, 0, 1, 0, 0);
  LineStyle a;
  a.width = 20;
  a.color = {1, 2, 3, 4};
  LineStyle b = a;
  b.width = 200;
  b.color = {5, 6, 7, 8};
  if (version == 2) {
    // Caps, joins and flags are shared by the pair, so both lines start from the same style and
    // only width and colour are changed on the end side.
    a = b = line2(CapStyle::Square, CapStyle::None, JoinStyle::Miter, true, std::nullopt);
    b.width = 100;
    b.color = {50, 60, 70, 80};
  }
  m.start_lines = {a};
  m.end_lines = {b};
  if (version == 2) {
    LineStyle filled = line2(CapStyle::Round, CapStyle::Round, JoinStyle::Bevel, false, FillStyle::solid({1, 1, 1, 1}));
    LineStyle filled_end = filled;
    // The stroke fills are paired as well: both are solid, and only the colour differs.
    filled_end.fill = FillStyle::solid({2, 2, 2, 2});
    m.start_lines.push_back(filled);
    m.end_lines.push_back(filled_end);
  }
  // The two outlines are built apart but must have the same edges in the same order, here a
  // rectangle and then a curve. Only the start builder selects styles.
  ShapeBuilder s, e;
  s.add_fill({});  // style indices only; the record keeps its styles apart
  s.add_fill({});
  s.add_line({});
  s.fill0(0);
  s.line(0);
  s.rect(0, 0, 200, 200);
  // The style changes between the rectangle and the curve, so the record also carries a style
  // change in the middle of the start edges.
  s.fill0(1);
  s.fill1(kNoStyle);
  s.curve_to(100, -100, 0, 0);
  e.rect(-100, -10, 500, 310);
  e.curve_to(300, 300, -100, -10);
  m.start_edges = s.shape().edges;
  m.end_edges = e.shape().edges;
  // End edges are stored without styles and take those of the start edge at the same position, so
  // the expected value is filled in that way. The loop indexes the start edges by the end count
  // and relies on both having equal length.
  for (size_t i = 0; i < m.end_edges.size(); ++i) {
    m.end_edges[i].fill0 = m.start_edges[i].fill0;
    m.end_edges[i].fill1 = m.start_edges[i].fill1;
    m.end_edges[i].line = m.start_edges[i].line;
  }
  return m;
}

// Red and green get mirrored values, -x - 1, so that they reach both ends of one signed range:
// -16384 in red gives 16383 in green. Blue is zero, and without alpha the alpha fields keep their
// defaults, as the record has no place for them.
ColorTransform cxform(int16_t mult, int16_t add, bool alpha) {
  ColorTransform c;
  c.mult_r = Fixed8(mult);
  c.mult_g = Fixed8(static_cast<int16_t>(-mult - 1));
  c.mult_b = Fixed8(0);
  c.add_r = add;
  c.add_g = static_cast<int16_t>(-add - 1);
  c.add_b = 0;
  if (alpha) {
    c.mult_a = Fixed8(static_cast<int16_t>(mult / 2));
    c.add_a = static_cast<int16_t>(add / 3);
  }
  return c;
}

// The edit runs after the defaults are set, so a case can replace the depth of 1 as well as add
// fields.
PlaceObject place(uint8_t version, std::function<void(PlaceObject&)> edit) {
  PlaceObject p;
  p.version = version;
  p.depth = 1;
  edit(p);
  return p;
}

// Filters are kept as record bytes, so the list begins with its own count. Both blur sizes are
// 4.0, stored as 00 00 04 00, and 0x08 holds one pass in its top five bits.
std::vector<uint8_t> blur_filter_list() {
  // One blur filter: id 1, BlurX, BlurY (16.16), passes.
  return {1, 1, 0, 0, 4, 0, 0, 0, 4, 0, 0x08};
}

// A glyph: an outline filled with the placeholder fill that stands for the text colour.
Glyph glyph(int32_t size, uint16_t code) {
  ShapeBuilder b;
  b.fill1(b.add_fill(FillStyle::solid({0, 0, 0, 255})));
  // y grows downwards, so a box from -size to 0 stands on the baseline.
  b.rect(0, -size, size / 2, size);
  b.ellipse(size, -size / 2, size / 4, size / 3);
  Glyph g;
  g.shape = b.shape();
  g.code = code;
  return g;
}

DefineFont font(uint8_t version, bool layout, bool wide_codes) {
  DefineFont f;
  f.version = version;
  f.id = 30;
  // A version 1 font record carries an id and outlines and nothing else. Names, flags and
  // character codes set there would not survive the trip, which is why the glyph codes below are
  // zero for it.
  if (version >= 2) {
    f.name = "Vantorel Sans";
    f.bold = true;
    f.small_text = true;
    f.wide_codes = wide_codes;
    f.language = 1;
  }
  // The third code follows the width flag: 0x4e2d needs two bytes, while 'z' fits in the single
  // byte used without wide codes.
  for (uint16_t c : {uint16_t('A'), uint16_t('b'), uint16_t(wide_codes ? 0x4e2d : 'z')}) {
    // Version 3 glyphs use a grid twenty times finer, so the 1024 unit square becomes 20480.
    f.glyphs.push_back(glyph(version == 3 ? 20480 : 1024, version >= 2 ? c : 0));
  }
  if (layout) {
    f.has_layout = true;
    f.ascent = 900;
    f.descent = 200;
    f.leading = -12;
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
      // Advances of 500, 501 and 502 and a different lower bound per glyph reveal tables that are
      // read out of step.
      f.glyphs[i].advance = static_cast<int16_t>(500 + i);
      f.glyphs[i].bounds = {Twips(0), Twips(500), Twips(-900), Twips(int32_t(i))};
    }
    // Kerning codes have the same width as the glyph codes, so the wide code appears here too, and
    // one adjustment is negative.
    f.kerning = {{'A', 'b', -40}, {'b', static_cast<uint16_t>(wide_codes ? 0x4e2d : 'z'), 7}};
  }
  return f;
}

DefineText text(uint8_t version) {
  DefineText t;
  t.version = version;
  t.id = 31;
  t.bounds = {Twips(-20), Twips(4000), Twips(-400), Twips(100)};
  t.matrix = matrix(1, 0, 0, 1, 100, 200);
  TextRecord first;
  first.font_id = 30;
  first.height = 240;
  // Version 1 text has no alpha, so its colour must be opaque to compare equal. From version 2 on
  // 128 is kept.
  first.color = Rgba{10, 20, 30, version >= 2 ? uint8_t(128) : uint8_t(255)};
  first.x_offset = Twips(-5);
  first.y_offset = Twips(300);
  // Indices are deliberately out of order, and the advances are positive, negative and zero, so
  // the signed bit width must fit both 200 and -31.
  first.glyphs = {{0, 200}, {2, -31}, {1, 0}};
  TextRecord second;
  second.y_offset = Twips(600);
  second.glyphs = {{1, 1000}};
  // A record with no style and no glyphs still has its type bit set, so it must not be taken for
  // the zero byte that ends the list.
  TextRecord empty;
  t.records = {first, second, empty};
  return t;
}

DefineEditText edit_text(bool everything) {
  DefineEditText t;
  t.id = 32;
  t.bounds = {Twips(0), Twips(2000), Twips(0), Twips(400)};
  t.variable_name = everything ? "_root.score" : "";
  // The minimal form stops here: only id, bounds and the variable name are given, and the other
  // fields keep their defaults.
  if (!everything) return t;
  t.word_wrap = t.multiline = t.password = t.read_only = true;
  t.auto_size = t.no_select = t.border = t.was_static = t.html = t.use_outlines = true;
  t.font_id = 30;
  t.font_height = 360;
  t.color = Rgba{255, 0, 0, 200};
  t.max_length = 12;
  // The last layout value is negative, so reading it as unsigned would fail the comparison.
  t.layout = EditTextLayout{TextAlign::Justify, 40, 60, 20, -2};
  t.initial_text = "<b>0</b>";
  return t;
}

// Names the font by class instead of by id. The height is still given, as it goes with either
// form.
DefineEditText edit_text_with_class() {
  DefineEditText t = edit_text(false);
  t.font_class = "EmbeddedFont";
  t.font_height = 200;
  t.initial_text = "";
  return t;
}

DefineButton button(uint8_t version) {
  DefineButton b;
  b.version = version;
  b.id = 33;
  ButtonRecord up;
  up.up = up.over = true;
  up.character_id = 1;
  up.depth = 1;
  up.matrix = matrix(2, 0, 0, 2, 10, 10);
  ButtonRecord hit;
  hit.hit_test = hit.down = true;
  hit.character_id = 2;
  hit.depth = 2;
  // The extra fields go on the two records before they are copied into b.records. Edits made after
  // that copy would be lost.
  if (version >= 2) {
    b.track_as_menu = true;
    up.color_transform = cxform(128, 10, true);
    hit.filters = blur_filter_list();
    hit.blend_mode = BlendMode::Screen;
  }
  b.records = {up, hit};
  // Version 1: actions up to an end byte; version 2: one BUTTONCONDACTION (last, so size 0).
  b.actions = version >= 2 ? std::vector<uint8_t>{0, 0, 0x08, 0, 0x07, 0} : std::vector<uint8_t>{0x07, 0};
  return b;
}

// Sets each optional part that the flag byte can announce. Envelope levels of 32768 do not fit a
// signed 16-bit field, and the last position is the largest 32-bit value.
SoundInfo full_sound_info() {
  SoundInfo i;
  i.sync_no_multiple = true;
  i.in_point = 441;
  i.out_point = 88200;
  i.loop_count = 3;
  i.envelope = std::vector<EnvelopePoint>{{0, 0, 32768}, {44100, 32768, 0}, {0xffffffff, 1, 2}};
  return i;
}

// Holds a function rather than a finished record, so a record is built when its test runs and not
// when the table is listed.
struct Case {
  std::string name;
  std::function<TagBody()> make;
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
std::vector<Case> cases() {
  return {
      {"Shape1SolidAndLine", [] { return testing::small_shape(1, 1); }},
      {"Shape3Alpha", [] { return testing::small_shape(2, 3); }},
      {"Shape2ExtendedFillCount", [] { return many_fills_shape(); }},
      {"Shape2LayersWithNewStyles", [] { return layered_shape(); }},
      {"Shape3Gradients",
       [] {
         // The second matrix goes to the limit: 16383.5 in 16.16 is 1073709056, just under 2^30,
         // and needs 31 signed bits, the most its five-bit width field can state. Eight stops is
         // also the most a gradient may have before version 4.
         return shape_with(3,
                           {gradient_fill(FillKind::LinearGradient, gradient(SpreadMode::Pad, InterpolationMode::Normal, 2, true),
                                          matrix(0.05, 0, 0, 0.05, 10, 10)),
                            gradient_fill(FillKind::RadialGradient, gradient(SpreadMode::Pad, InterpolationMode::Normal, 8, true),
                                          matrix(-2.5, 0.75, -0.75, 16383.5, -1000000, 1000000))},
                           {});
       }},
      {"Shape4SpreadInterpolationFocal",
       [] {
         // Fifteen stops fill the four-bit count that shares a byte with the spread and
         // interpolation modes. The focal point is already rounded to 8.8 when it is set, so it
         // compares exactly after reading.
         Gradient focal = gradient(SpreadMode::Repeat, InterpolationMode::Linear, 15, true);
         focal.focal_point = Fixed8::from_double(-0.98);
         return shape_with(4,
                           {gradient_fill(FillKind::LinearGradient, gradient(SpreadMode::Reflect, InterpolationMode::Linear, 3, false),
                                          matrix(1, 0, 0, 1, 0, 0)),
                            gradient_fill(FillKind::FocalGradient, focal, matrix(0.1, 0.2, 0.3, 0.4, -5, 5))},
                           {});
       }},
      {"Shape3BitmapFills",
       [] {
         // Covers the four combinations of repeat and smoothing, each of which has its own fill
         // type byte, and ends with the largest id.
         return shape_with(3, {bitmap_fill(1, true, true), bitmap_fill(2, false, true), bitmap_fill(3, true, false),
                               bitmap_fill(0xffff, false, false)},
                           {});
       }},
      {"Shape4LineStyles",
       [] {
         return shape_with(4, {},
                           {line2(CapStyle::Round, CapStyle::Square, JoinStyle::Round, false, std::nullopt),
                            line2(CapStyle::None, CapStyle::Round, JoinStyle::Bevel, true, std::nullopt),
                            line2(CapStyle::Square, CapStyle::None, JoinStyle::Miter, true, std::nullopt),
                            line2(CapStyle::Round, CapStyle::Round, JoinStyle::Miter, false,
                                  gradient_fill(FillKind::RadialGradient,
                                                gradient(SpreadMode::Pad, InterpolationMode::Normal, 2, true),
                                                matrix(0.5, 0, 0, 0.5, 0, 0)))});
       }},
      {"Shape4Flags",
       [] {
         DefineShape s = testing::small_shape(9, 4);
         s.uses_fill_winding = true;
         s.uses_non_scaling_strokes = true;
         s.edge_bounds = {Twips(-20), Twips(20), Twips(-10), Twips(10)};
         return s;
       }},
      {"MorphShape1", [] { return morph(1); }},
      {"MorphShape2", [] { return morph(2); }},
      {"PlaceObject1", [] { return place(1, [](PlaceObject& p) { p.character_id = 3; p.matrix = Matrix{}; }); }},
      {"PlaceObject1ColorTransform",
       [] {
         // Id and depth are the largest 16-bit values. The transform uses -16384 and 16383, the
         // ends of the 15-bit range its four-bit width field allows, and has no alpha because this
         // version cannot store it.
         return place(1, [](PlaceObject& p) {
           p.character_id = 65535;
           p.depth = 65535;
           p.matrix = matrix(-1, 0, 0, -1, -5, 5);
           p.color_transform = cxform(-16384, 16383, false);
         });
       }},
      {"PlaceObject2Everything",
       [] {
         // Sets a value for each optional part of the version 2 record except the move flag, so
         // the order in which the parts follow the flags is tested as a whole.
         return place(2, [](PlaceObject& p) {
           p.character_id = 4;
           p.matrix = matrix(1.5, -0.25, 0.25, 1.5, 20 * 550, -20 * 400);
           p.color_transform = cxform(300, -255, true);
           p.ratio = 65535;
           p.name = "plane_mc";
           p.clip_depth = 17;
           p.clip_actions = std::vector<uint8_t>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
         });
       }},
      {"PlaceObject2MoveOnly",
       [] {
         // No character id is given: with move set, the record changes what already sits at that
         // depth. The matrix is a quarter turn, so its scale pair is zero and the other pair
         // carries the values.
         return place(2, [](PlaceObject& p) {
           p.move = true;
           p.matrix = matrix(0, 1, -1, 0, 0, 0);
         });
       }},
      {"PlaceObject2AddOnlyTransform",
       [] { return place(2, [](PlaceObject& p) { p.move = true; p.color_transform = cxform(256, 40, true); }); }},
      {"PlaceObject2EmptyName", [] { return place(2, [](PlaceObject& p) { p.character_id = 1; p.name = ""; }); }},
      {"PlaceObject3Everything",
       [] {
         return place(3, [](PlaceObject& p) {
           p.character_id = 2;
           p.class_name = "Widget";
           p.matrix = matrix(1, 0, 0, 1, 1, 1);
           p.filters = blur_filter_list();
           p.blend_mode = BlendMode::HardLight;
           p.cache_as_bitmap = true;
           p.visible = false;
           p.background_color = Rgba{1, 2, 3, 4};
         });
       }},
      {"PlaceObject3Filters",
       [] {
         return place(3, [](PlaceObject& p) {
           p.move = true;
           // Drop shadow then a 3x2 convolution.
           std::vector<uint8_t> f = {2, 0};
           // Filters differ in length and carry no size, so the reader must work it out. A drop
           // shadow body is 23 bytes. The convolution has its two dimensions, then 8 bytes, 3 * 2
           // floats of 4 bytes and 5 closing bytes. A wrong total would misplace the blend mode
           // that follows.
           f.insert(f.end(), 23, 7);
           f.insert(f.end(), {5, 3, 2});
           f.insert(f.end(), 8 + 6 * 4 + 5, 1);
           p.filters = f;
           p.blend_mode = BlendMode::Normal;
         });
       }},
      {"RemoveObject1", [] { return RemoveObject{1, uint16_t(5), 6}; }},
      {"RemoveObject2", [] { return RemoveObject{2, std::nullopt, 65535}; }},
      {"ShowFrame", [] { return ShowFrame{}; }},
      {"SetBackgroundColor", [] { return SetBackgroundColor{{0x33, 0x66, 0x99, 255}}; }},
      {"FrameLabel", [] { return FrameLabel{"intro", false}; }},
      {"FrameLabelAnchor", [] { return FrameLabel{"start", true}; }},
      {"FileAttributesAs3", [] { return FileAttributes{false, true, true, true, false}; }},
      {"FileAttributesNetwork", [] { return FileAttributes{true, false, false, false, true}; }},
      {"DoAction", [] { return DoAction{{0x07, 0x00}}; }},
      {"DoInitAction", [] { return DoInitAction{9, {0x96, 0x02, 0x00, 0x08, 0x00, 0x00}}; }},
      {"DoAbc", [] { return DoAbc{1, "frame1", {0x10, 0x00, 0x2e, 0x00}}; }},
      {"JpegTables", [] { return JpegTables{{0xff, 0xd8, 0xff, 0xd9}}; }},
      {"DefineBits", [] { return DefineBitsJpeg{1, 3, {0xff, 0xd8, 1, 2, 0xff, 0xd9}, {}, {}}; }},
      {"DefineBitsJpeg2", [] { return DefineBitsJpeg{2, 4, {0xff, 0xd8, 0xff, 0xd9}, {}, {}}; }},
      {"DefineBitsJpeg3", [] { return DefineBitsJpeg{3, 5, {0xff, 0xd8, 0xff, 0xd9}, {0x78, 0x9c, 3, 0}, {}}; }},
      {"DefineBitsJpeg4", [] { return DefineBitsJpeg{4, 6, {0x89, 'P', 'N', 'G'}, {}, Fixed8::from_double(0.5)}; }},
      {"Lossless1ColorMapped",
       [] { return DefineBitsLossless{1, 8, LosslessFormat::ColorMapped8, 3, 2, 256, {0x78, 0x9c, 3, 0}}; }},
      {"Lossless2Rgb24", [] { return DefineBitsLossless{2, 8, LosslessFormat::Rgb24, 65535, 1, 0, {1, 2, 3}}; }},
      {"Lossless1Rgb15", [] { return DefineBitsLossless{1, 8, LosslessFormat::Rgb15, 1, 1, 0, {}}; }},
      {"Sprite",
       [] {
         DefineSprite s;
         s.id = 20;
         s.frame_count = 2;
         // Two ShowFrame tags match the frame count of 2, and the inner tags are of several kinds
         // so that the nested list is compared too.
         s.tags = {tag(place(2, [](PlaceObject& p) { p.character_id = 1; })), tag(ShowFrame{}),
                   tag(RemoveObject{2, std::nullopt, 1}), tag(FrameLabel{"two", false}), tag(ShowFrame{})};
         return s;
       }},
      {"EmptySprite", [] { return DefineSprite{1, 0, {}}; }},
      {"Font1", [] { return font(1, false, false); }},
      {"Font1WithoutGlyphs", [] { DefineFont f; f.version = 1; f.id = 2; return f; }},
      {"Font2Layout", [] { return font(2, true, false); }},
      {"Font2WideCodesLayout", [] { return font(2, true, true); }},
      {"Font2DeviceFont", [] { DefineFont f = font(2, false, false); f.glyphs.clear(); return f; }},
      {"Font3", [] { return font(3, false, true); }},
      {"Text1", [] { return text(1); }},
      {"Text2", [] { return text(2); }},
      {"EditTextEverything", [] { return edit_text(true); }},
      {"EditTextMinimal", [] { return edit_text(false); }},
      {"EditTextFontClass", [] { return edit_text_with_class(); }},
      {"Button1", [] { return button(1); }},
      {"Button2", [] { return button(2); }},
      {"ExportAssets", [] { return ExportAssets{{{1, "plane"}, {65535, ""}}}; }},
      {"ExportAssetsNone", [] { return ExportAssets{}; }},
      {"ImportAssets", [] { return ImportAssets{1, "library.swf", {{7, "cloud"}}}; }},
      {"ImportAssets2", [] { return ImportAssets{2, "http://example.invalid/lib.swf", {{8, "sun"}, {9, "moon"}}}; }},
      {"ScriptLimits", [] { return ScriptLimits{1000, 60}; }},
      {"DefineScalingGrid", [] { return DefineScalingGrid{5, {Twips(100), Twips(900), Twips(-50), Twips(400)}}; }},
      {"FontInfo", [] { return DefineFontInfo{1, 30, "Arial", true, false, true, false, true, false, 0, {'a', 'b', 255}}; }},
      {"FontInfo2", [] { return DefineFontInfo{2, 30, "_sans", false, false, false, true, false, true, 2, {0x4e2d, 'x'}}; }},
      {"Button2WithoutActions", [] { DefineButton b = button(2); b.actions.clear(); return b; }},
      {"DefineSoundAdpcmStereo", [] { return DefineSound{9, {SoundFormat::Adpcm, 2, true, true}, 70000, {1, 2, 3, 4, 5}}; }},
      {"DefineSoundPcm8Mono", [] { return DefineSound{1, {SoundFormat::PcmNative, 0, false, false}, 3, {0x80, 0xff, 0}}; }},
      {"DefineSoundUnknownFormat", [] { return DefineSound{2, {static_cast<SoundFormat>(9), 1, true, false}, 0, {}}; }},
      {"StartSoundBare", [] { return StartSound{1, 9, "", {}}; }},
      {"StartSoundEveryField", [] { return StartSound{1, 9, "", full_sound_info()}; }},
      {"StartSoundSyncStop", [] { SoundInfo i; i.sync_stop = true; return StartSound{1, 3, "", i}; }},
      {"StartSound2", [] { SoundInfo i; i.sync_no_multiple = true; i.loop_count = 0; return StartSound{2, 0, "Music", i}; }},
      {"StartSoundEmptyEnvelope", [] { SoundInfo i; i.envelope.emplace(); return StartSound{1, 4, "", i}; }},
      {"SoundStreamHeadMp3", [] { return SoundStreamHead{1, {SoundFormat::PcmNative, 3, true, true}, {SoundFormat::Mp3, 3, true, true}, 1837, -529}; }},
      {"SoundStreamHead2Nellymoser", [] { return SoundStreamHead{2, {SoundFormat::PcmNative, 1, true, false}, {SoundFormat::Nellymoser, 1, true, false}, 512, std::nullopt}; }},
      {"SoundStreamBlock", [] { return SoundStreamBlock{{9, 8, 7}}; }},
      {"DefineButtonSoundTwoOfFour",
       [] {
         // Two of the four transitions are left without a sound. One of the others has full sound
         // info and the other an empty one, so a slip between slots would be noticed.
         DefineButtonSound b;
         b.button_id = 4;
         b.idle_to_over_up = {7, full_sound_info()};
         b.over_down_to_over_up = {8, {}};
         return b;
       }},
  };
}

// The writer's tags carry no offsets; the reader's do, down into sprites.
void clear_offsets(Tag& t) {
  t.offset = 0;
  if (auto* s = std::get_if<DefineSprite>(&t.body)) {
    s->list_bytes = 0;
    // Equality goes down into nested lists, so one offset left inside a sprite would make equal
    // records differ.
    for (auto& inner : s->tags) clear_offsets(inner);
  }
}

// GoogleTest finds this overload through the namespace of Case, so it has to stay beside that
// type. Failures then show the name instead of the raw bytes of the object.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(RoundTrip, ReadsBackWhatWasWritten) {
  Tag written = tag(GetParam().make());
  // The movie holds just this record and a ShowFrame. Ids used by a record, such as font 30, are
  // not defined in it, so reading must not report them as problems.
  auto bytes = testing::movie_of({written, tag(ShowFrame{})});
  auto movie = read_movie(bytes);
  ASSERT_TRUE(movie) << movie.error().message;
  for (const auto& p : movie->problems) ADD_FAILURE() << p.message;
  ASSERT_EQ(movie->tags.size(), 2u);
  EXPECT_FALSE(movie->truncated);
  // A copy, because its offsets are about to be cleared; the offset check has to come before that.
  Tag read = movie->tags[0];
  EXPECT_EQ(read.code, written.code);
  // 8 + 9 + 2 + 2 = 21.
  EXPECT_EQ(read.offset, 21u);  // the 8-byte file header, a 9-byte RECT, rate and frame count
  clear_offsets(read);
  EXPECT_TRUE(read == written);
}

INSTANTIATE_TEST_SUITE_P(Records, RoundTrip, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

TEST(RoundTrip, UnknownTagsKeepTheirCodeAndBytes) {
  Tag unknown{1000, 0, RawTag{{1, 2, 3}}};
  // A payload of 63 bytes or more needs the long tag header with a 32-bit length, so 100 bytes
  // test that form while the three-byte tag above uses the short one.
  Tag sound{static_cast<uint16_t>(TagCode::DefineVideoStream), 0, RawTag{std::vector<uint8_t>(100, 9)}};
  auto movie = read_movie(testing::movie_of({unknown, sound}));
  ASSERT_TRUE(movie);
  ASSERT_EQ(movie->tags.size(), 2u);
  EXPECT_EQ(movie->tags[0].code, 1000);
  EXPECT_EQ(movie->tags[0].as<RawTag>()->data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(movie->tags[1].code, static_cast<uint16_t>(TagCode::DefineVideoStream));
  EXPECT_EQ(movie->tags[1].as<RawTag>()->data.size(), 100u);
}

// SOUNDINFO as the SWF file format lays it out: flags, in, out, loops, envelope.
TEST(RoundTrip, SoundInfoIsPinnedToItsBytes) {
  // Compares the writer's output with fixed bytes, because a mistake made alike in writer and
  // reader would still pass the round trip. The id 0x0102 has two different bytes, so their order
  // is visible.
  auto body = swfwriter::tag_body(tag(StartSound{1, 0x0102, "", full_sound_info()}));
  const std::vector<uint8_t> expected = {
      0x02, 0x01,              // sound id
      0x1f,                    // no-multiple, envelope, loops, out point, in point
      0xb9, 0x01, 0, 0,        // in point 441
      0x88, 0x58, 0x01, 0,     // out point 88200
      3, 0,                    // loops
      3,                       // envelope points
      0, 0, 0, 0, 0, 0, 0, 0x80,
      0x44, 0xac, 0, 0, 0, 0x80, 0, 0,
      0xff, 0xff, 0xff, 0xff, 1, 0, 2, 0};
  EXPECT_EQ(body, expected);
}

// A short tag, an envelope that claims more points than it carries: reported and skipped,
// the tags after it still read.
TEST(RoundTrip, DamagedSoundTagsAreReportedAndSkipped) {
  // The flag byte 0x08 announces an envelope of 200 points, which at 8 bytes each would take 1600
  // bytes, and two bytes follow.
  Tag cut{static_cast<uint16_t>(TagCode::StartSound), 0, RawTag{{1, 0, 0x08, 200, 0, 0}}};
  // One byte is too short for a stream head, whose fixed part takes four.
  Tag head{static_cast<uint16_t>(TagCode::SoundStreamHead), 0, RawTag{{0x0f}}};
  auto movie = read_movie(testing::movie_of({cut, head, tag(ShowFrame{})}));
  ASSERT_TRUE(movie);
  // One problem per damaged tag. Neither leaves an entry in the tag list, so ShowFrame is the
  // first and only one.
  EXPECT_EQ(movie->problems.size(), 2u);
  ASSERT_EQ(movie->tags.size(), 1u);
  EXPECT_TRUE(movie->tags[0].as<ShowFrame>());
}

}  // namespace
}  // namespace vantorel::player::swf
