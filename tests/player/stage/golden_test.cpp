// Whole frames through the Player, compared with golden images made by this code and checked
// by eye (tests/player/stage/golden/; scripts/bless-goldens.sh writes them afresh).
// Each case also probes a few pixels whose colour follows from the movie alone, so a golden
// image can never bless a wrong picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "player/player.h"
#include "tests/player/stage/fixtures.h"
#include "tests/support/checks.h"
#include "tools/corpus/image_compare.h"
#include "tools/render/png_io.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player::stage {
namespace {

using namespace fixtures;

struct Probe {
  int x, y;
  uint32_t argb;  // opaque expected colour
  int tolerance = 2;
};

struct GoldenCase {
  const char* name;
  std::function<std::vector<swf::Tag>()> tags;
  int movie_w = 40, movie_h = 40;
  int out_w = 40, out_h = 40;
  const char* quality = "High";
  int32_t background = -1;
  std::vector<Probe> probes;
};

// Maps the gradient square (32768 twips wide) onto w x h pixels at (x, y).
swf::Matrix square_to(int x, int y, int w, int h) {
  swf::Matrix m;
  m.a = Fixed16::from_double(w * 20 / 32768.0);
  m.d = Fixed16::from_double(h * 20 / 32768.0);
  m.tx = Twips((x + w / 2) * 20);
  m.ty = Twips((y + h / 2) * 20);
  return m;
}

swf::Tag bitmap_tag() {
  codec::Bitmap bm;
  bm.width = bm.height = 2;
  bm.pixels = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
  return tag(sw::make_lossless(5, 1, swf::LosslessFormat::Rgb24, bm));
}

swf::Tag stroked_shape(uint16_t id) {
  sw::ShapeBuilder b;
  swf::LineStyle line;
  line.width = 80;  // 4 px
  line.color = rgb(0, 0, 255);
  b.line(b.add_line(line));
  b.move_to(100, 100);
  b.line_to(700, 100);
  b.line_to(700, 700);
  return shape_tag(id, b);
}

swf::Tag morph_tag(uint16_t id) {
  // A 10x10 red square at (0,0) growing into a 30x30 blue one at (10,10).
  swf::DefineMorphShape m;
  m.id = id;
  m.start_fills = {swf::FillStyle::solid(rgb(255, 0, 0))};
  m.end_fills = {swf::FillStyle::solid(rgb(0, 0, 255))};
  auto square = [](int x, int y, int s) {
    sw::ShapeBuilder b;
    b.fill1(b.add_fill(swf::FillStyle::solid(rgb(0, 0, 0))));
    b.rect(x * 20, y * 20, s * 20, s * 20);
    return b.shape().edges;
  };
  m.start_edges = square(0, 0, 10);
  m.end_edges = square(10, 10, 30);
  return tag(m);
}

swf::Tag place_with(uint16_t depth, uint16_t id, std::function<void(swf::PlaceObject&)> f) {
  swf::PlaceObject p;
  p.depth = depth;
  p.character_id = id;
  f(p);
  return tag(p);
}

// A font whose glyph 0 is a full em square above the baseline, and glyph 1 a half-width bar.
swf::Tag square_font(uint16_t id) {
  swf::DefineFont f;
  f.id = id;
  f.version = 2;
  auto glyph = [](int w) {
    sw::ShapeBuilder b;
    b.fill1(b.add_fill(swf::FillStyle::solid(rgb(0, 0, 0))));
    b.rect(0, -1024, w, 1024);
    swf::Glyph g;
    g.shape = b.shape();
    return g;
  };
  f.glyphs = {glyph(1024), glyph(512)};
  return tag(f);
}

// Font 1 with its square as "A", laid out one em high with advances of 1200 units.
swf::Tag square_a_font() {
  swf::Tag font = square_font(1);
  auto* f = std::get_if<swf::DefineFont>(&font.body);
  f->glyphs[0].code = 'A';
  f->has_layout = true;
  f->ascent = 1024;
  for (auto& g : f->glyphs) g.advance = 1200;
  return font;
}

// Field 2 from (5, 5) to (25, 25) px showing "AAAA" of font 1 at 10 px, in red.
swf::DefineEditText narrow_aaaa_field() {
  swf::DefineEditText e;
  e.id = 2;
  e.bounds = {Twips(100), Twips(500), Twips(100), Twips(500)};
  e.use_outlines = true;
  e.font_id = 1;
  e.font_height = 200;
  e.color = rgb(200, 0, 0);
  e.initial_text = "AAAA";
  return e;
}

// Two overlapping squares of one fill, both drawn clockwise: where they overlap the winding is
// 2, a hole under the even-odd rule and filled under nonzero.
swf::Tag overlapping_squares(uint16_t id, bool nonzero, int x) {
  sw::ShapeBuilder b;
  b.fill1(b.add_fill(swf::FillStyle::solid(rgb(0, 0, 0))));
  b.rect(x * 20, 0, 200, 200);
  b.rect((x + 5) * 20, 100, 200, 200);
  swf::DefineShape s;
  s.version = 4;
  s.id = id;
  s.uses_fill_winding = nonzero;
  s.shape = b.shape();
  s.bounds = s.edge_bounds = b.bounds();
  return tag(s);
}

// A frame script assembled from source (tools/swfwriter/action_assembler.h).
swf::Tag script(const std::string& source) {
  auto bytes = sw::assemble_actions(source);
  EXPECT_TRUE(bytes) << source;
  return tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}});
}

// this.method(args...) in assembler, its result dropped; args are assembler operands.
std::string call_this(const std::string& method, std::vector<std::string> args) {
  std::string push;
  for (auto it = args.rbegin(); it != args.rend(); ++it) push += *it + ", ";
  return "push " + push + std::to_string(args.size()) + "\npush \"this\"\ngetVariable\npush \"" + method +
         "\"\ncallMethod\npop\n";
}

// The drawing API's square from (x0, y0) to (x1, y1) px, pen back at its start.
std::string square_path(int x0, int y0, int x1, int y1) {
  auto n = [](int v) { return std::to_string(v); };
  return call_this("moveTo", {n(x0), n(y0)}) + call_this("lineTo", {n(x1), n(y0)}) +
         call_this("lineTo", {n(x1), n(y1)}) + call_this("lineTo", {n(x0), n(y1)});
}

const GoldenCase kCases[] = {
    {"solid_and_background",
     [] { return std::vector<swf::Tag>{background(rgb(0, 64, 0)), solid_rect(1, 10, 10, 20, 10, rgb(255, 0, 0)), place(1, 1), show_frame()}; },
     40, 40, 40, 40, "Low", -1,
     {{15, 15, 0xffff0000u}, {5, 5, 0xff004000u}, {35, 35, 0xff004000u}}},
    {"show_all_letterbox",
     [] { return std::vector<swf::Tag>{solid_rect(1, 0, 0, 40, 20, rgb(255, 0, 0)), place(1, 1), show_frame()}; },
     40, 20, 80, 80, "High", 0x00ff0000 /* blue as 0x00BBGGRR */,
     {{40, 40, 0xffff0000u}, {40, 5, 0xff0000ffu}, {40, 75, 0xff0000ffu}, {2, 40, 0xffff0000u}}},
    {"linear_gradient",
     [] { return std::vector<swf::Tag>{rect_shape(1, 0, 0, 40, 40, sw::gradient_fill(swf::FillKind::LinearGradient, square_to(0, 0, 40, 40), {{0, rgb(255, 0, 0)}, {255, rgb(0, 0, 255)}})), place(1, 1), show_frame()}; },
     40, 40, 40, 40, "High", -1,
     {{0, 20, 0xfffa0005u, 8}, {39, 20, 0xff0500fau, 8}, {20, 5, 0xff800080u, 10}}},
    {"radial_gradient",
     [] { return std::vector<swf::Tag>{rect_shape(1, 0, 0, 40, 40, sw::gradient_fill(swf::FillKind::RadialGradient, square_to(0, 0, 40, 40), {{0, rgb(255, 255, 255)}, {255, rgb(0, 0, 0)}})), place(1, 1), show_frame()}; },
     40, 40, 40, 40, "High", -1,
     {{20, 20, 0xfffafafau, 8}, {0, 0, 0xff000000u}, {39, 39, 0xff000000u}}},
    {"focal_gradient",
     [] {
       auto f = sw::gradient_fill(swf::FillKind::FocalGradient, square_to(0, 0, 40, 40), {{0, rgb(255, 255, 0)}, {255, rgb(0, 0, 0)}});
       f.gradient.focal_point = Fixed8::from_double(0.75);
       return std::vector<swf::Tag>{rect_shape(1, 0, 0, 40, 40, f), place(1, 1), show_frame()};
     },
     40, 40, 40, 40, "High", -1,
     {{34, 20, 0xffe6e600u, 30}, {0, 0, 0xff000000u}}},
    {"bitmap_fills",
     [] {
       swf::FillStyle rep;
       rep.kind = swf::FillKind::Bitmap;
       rep.bitmap_id = 5;
       rep.bitmap_repeat = true;
       rep.bitmap_smoothed = false;
       rep.matrix.a = rep.matrix.d = Fixed16::from_double(100);  // one texel = 5 px
       swf::FillStyle clipped = rep;
       clipped.bitmap_repeat = false;
       clipped.matrix.tx = Twips(20 * 20);
       return std::vector<swf::Tag>{bitmap_tag(), rect_shape(1, 0, 0, 20, 40, rep), rect_shape(2, 20, 0, 20, 40, clipped), place(1, 1), place(2, 2), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{2, 2, 0xffff0000u}, {7, 2, 0xff00ff00u}, {12, 2, 0xffff0000u}, {2, 7, 0xff0000ffu}, {7, 7, 0xffffffffu},
      {22, 2, 0xffff0000u}, {22, 20, 0xff0000ffu}, {27, 7, 0xffffffffu}, {37, 37, 0xffffffffu}, {37, 2, 0xff00ff00u}}},
    {"bitmap_placed_alone",
     [] {
       swf::Matrix m = at(10, 20);
       m.a = m.d = Fixed16::from_double(5);  // each texel 5 px
       return std::vector<swf::Tag>{bitmap_tag(), place(1, 5, m), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{12, 22, 0xffff0000u}, {17, 22, 0xff00ff00u}, {12, 27, 0xff0000ffu}, {17, 27, 0xffffffffu},
      {22, 22, 0xffffffffu}, {12, 32, 0xffffffffu}, {8, 22, 0xffffffffu}}},
    // The drawing API: a filled square whose last side endFill closes, stroked all round
    // (the closing side too, as Flash strokes it), and a curve.
    {"drawing_api_fill_and_lines",
     [] {
       return std::vector<swf::Tag>{
           script(call_this("lineStyle", {"4", "255", "100"}) + call_this("beginFill", {"16711680", "100"}) +
                  square_path(8, 8, 32, 32) + call_this("endFill", {}) + call_this("lineStyle", {"2", "65280"}) +
                  call_this("moveTo", {"0", "38"}) + call_this("curveTo", {"20", "30", "40", "38"})),
           show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{20, 20, 0xffff0000u}, {8, 20, 0xff0000ffu}, {20, 8, 0xff0000ffu}, {32, 20, 0xff0000ffu},
      {2, 2, 0xffffffffu}, {20, 33, 0xff00ff00u}, {2, 30, 0xffffffffu}}},
    // What a clip draws lies beneath the children its timeline places.
    {"drawing_api_beneath_children",
     [] {
       return std::vector<swf::Tag>{solid_rect(1, 10, 10, 20, 20, rgb(255, 0, 0)), place(1, 1),
                                    script(call_this("beginFill", {"65280"}) + square_path(0, 0, 40, 40) +
                                           call_this("endFill", {})),
                                    show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{20, 20, 0xffff0000u}, {5, 5, 0xff00ff00u}, {35, 35, 0xff00ff00u}}},
    // A gradient box fitted to the square: red at the left, blue at the right.
    {"drawing_api_gradient_box",
     [] {
       const std::string box = "push \"matrixType\", \"box\", \"x\", 0, \"y\", 0, \"w\", 40, \"h\", 40, \"r\", 0, 6\ninitObject\n";
       const std::string fill = box + "push 255, 0, 2\ninitArray\npush 100, 100, 2\ninitArray\npush 255, 16711680, 2\ninitArray\n" +
                                "push \"linear\", 5\npush \"this\"\ngetVariable\npush \"beginGradientFill\"\ncallMethod\npop\n";
       return std::vector<swf::Tag>{script(fill + square_path(0, 0, 40, 40) + call_this("endFill", {})), show_frame()};
     },
     40, 40, 40, 40, "High", -1,
     {{0, 20, 0xfffa0005u, 8}, {39, 20, 0xff0500fau, 8}, {20, 5, 0xff800080u, 10}}},
    // A BitmapData attached to a clip at (10, 10): blue with its left half filled green, one
    // texel a pixel.
    {"attached_bitmap_data",
     [] {
       const std::string make = "push 4278190335, false, 10, 10, 4\npush \"flash\"\ngetVariable\npush \"display\"\ngetMember\n"
                                "push \"BitmapData\"\nnewMethod\nstore r:1\npop\n";
       const std::string fill = "push 4278255360\npush \"x\", 0, \"y\", 0, \"width\", 5, \"height\", 10, 4\ninitObject\n"
                                "push 2, r:1, \"fillRect\"\ncallMethod\npop\n";
       const std::string clip = call_this("createEmptyMovieClip", {"\"m\"", "1"}) +
                                "push \"m\"\ngetVariable\npush \"_x\", 10\nsetMember\n"
                                "push \"m\"\ngetVariable\npush \"_y\", 10\nsetMember\n"
                                "push 1, r:1, 2\npush \"m\"\ngetVariable\npush \"attachBitmap\"\ncallMethod\npop\n";
       return std::vector<swf::Tag>{script(make + fill + clip), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{10, 10, 0xff00ff00u}, {14, 19, 0xff00ff00u}, {15, 10, 0xff0000ffu}, {19, 19, 0xff0000ffu},
      {9, 15, 0xffffffffu}, {20, 15, 0xffffffffu}, {15, 20, 0xffffffffu}}},
    // BitmapData.draw of a clip that scripts drew into (its own placement left out: it sits
    // off the stage), through a matrix moving it 5 px, into a blue bitmap shown at (10, 10).
    {"bitmap_data_draw_of_a_clip",
     [] {
       std::string clip = call_this("createEmptyMovieClip", {"\"c\"", "1"}) + "push \"c\"\ngetVariable\npush \"_x\", 100\nsetMember\n";
       std::string fill = "push 16711680, 1\npush \"c\"\ngetVariable\npush \"beginFill\"\ncallMethod\npop\n";
       for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}}) {
         const char* m = x == 0 && y == 0 ? "moveTo" : "lineTo";
         fill += "push " + std::to_string(y) + ", " + std::to_string(x) + ", 2\npush \"c\"\ngetVariable\npush \"" + m +
                 "\"\ncallMethod\npop\n";
       }
       const std::string make = "push 4278190335, false, 20, 20, 4\npush \"flash\"\ngetVariable\npush \"display\"\ngetMember\n"
                                "push \"BitmapData\"\nnewMethod\nstore r:1\npop\n";
       const std::string draw = "push \"a\", 1, \"b\", 0, \"c\", 0, \"d\", 1, \"tx\", 5, \"ty\", 5, 6\ninitObject\n"
                                "push \"c\"\ngetVariable\npush 2, r:1, \"draw\"\ncallMethod\npop\n";
       const std::string show = call_this("createEmptyMovieClip", {"\"m\"", "2"}) +
                                "push \"m\"\ngetVariable\npush \"_x\", 10\nsetMember\n"
                                "push \"m\"\ngetVariable\npush \"_y\", 10\nsetMember\n"
                                "push 1, r:1, 2\npush \"m\"\ngetVariable\npush \"attachBitmap\"\ncallMethod\npop\n";
       return std::vector<swf::Tag>{script(clip + fill + make + draw + show), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{11, 11, 0xff0000ffu}, {16, 16, 0xffff0000u}, {24, 24, 0xffff0000u}, {26, 26, 0xff0000ffu},
      {29, 29, 0xff0000ffu}, {31, 31, 0xffffffffu}, {5, 5, 0xffffffffu}}},
    // BitmapData.loadBitmap of the movie's exported 2 x 2 bitmap, attached to a clip scaled
    // 5 times at (10, 10): red, green over blue, white, a texel 5 px wide.
    {"bitmap_data_load_bitmap",
     [] {
       swf::ExportAssets e;
       e.assets = {{5, "Tex"}};
       const std::string load = "push \"tex\", 1\npush \"flash\"\ngetVariable\npush \"display\"\ngetMember\n"
                                "push \"BitmapData\"\ngetMember\npush \"loadBitmap\"\ncallMethod\nstore r:1\npop\n";
       std::string show = call_this("createEmptyMovieClip", {"\"m\"", "1"});
       for (auto [prop, v] : {std::pair{"_x", 10}, {"_y", 10}, {"_xscale", 500}, {"_yscale", 500}})
         show += std::string("push \"m\"\ngetVariable\npush \"") + prop + "\", " + std::to_string(v) + "\nsetMember\n";
       show += "push 1, r:1, 2\npush \"m\"\ngetVariable\npush \"attachBitmap\"\ncallMethod\npop\n";
       return std::vector<swf::Tag>{bitmap_tag(), tag(e), script(load + show), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{12, 12, 0xffff0000u}, {17, 12, 0xff00ff00u}, {12, 17, 0xff0000ffu}, {17, 17, 0xffffffffu},
      {22, 22, 0xffffffffu}, {8, 12, 0xffffffffu}}},
    {"stroke_square_corner",
     [] { return std::vector<swf::Tag>{stroked_shape(1), place(1, 1), show_frame()}; },
     40, 40, 40, 40, "High", -1,
     {{20, 5, 0xff0000ffu}, {35, 20, 0xff0000ffu}, {20, 20, 0xffffffffu}, {5, 35, 0xffffffffu}}},
    {"strokes_keeping_their_width",
     [] {
       // A 1 px line that does not scale across, placed at 4 x 2: a round pen of the 2 it
       // keeps, not the 4 across it. One that keeps its width both ways, in a sprite
       // stretched 3x across, is stretched with the sprite to 3 px.
       auto line_shape = [](uint16_t id, bool no_hscale, bool no_vscale, int x0, int y0, int x1, int y1) {
         sw::ShapeBuilder b;
         swf::LineStyle line;
         line.width = 20;
         line.color = rgb(0, 0, 255);
         line.start_cap = line.end_cap = swf::CapStyle::None;
         line.no_hscale = no_hscale;
         line.no_vscale = no_vscale;
         b.line(b.add_line(line));
         b.move_to(x0, y0);
         b.line_to(x1, y1);
         swf::DefineShape s;
         s.version = 4;
         s.id = id;
         s.shape = b.shape();
         s.bounds = s.edge_bounds = b.bounds();
         s.uses_non_scaling_strokes = true;
         return tag(s);
       };
       swf::Matrix squashed, stretched;
       squashed.a = Fixed16::from_double(4);
       squashed.d = Fixed16::from_double(2);
       stretched.a = Fixed16::from_double(3);
       return std::vector<swf::Tag>{
           line_shape(1, true, false, 100, 0, 100, 800),   // device x 20, 2 px: columns 19..20
           line_shape(2, true, true, 105, 0, 105, 800),    // device x 15.75, 3 px: columns 14..16
           sprite(3, {place(1, 2), show_frame()}),
           place_with(1, 1, [&](swf::PlaceObject& p) { p.matrix = squashed; }),
           place_with(2, 3, [&](swf::PlaceObject& p) { p.matrix = stretched; }), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{19, 5, 0xff0000ffu}, {20, 5, 0xff0000ffu}, {18, 5, 0xffffffffu}, {21, 5, 0xffffffffu},
      {14, 5, 0xff0000ffu}, {16, 5, 0xff0000ffu}, {13, 5, 0xffffffffu}, {17, 5, 0xffffffffu}}},
    {"clip_depth_mask",
     [] {
       return std::vector<swf::Tag>{
           solid_rect(1, 0, 0, 20, 40, rgb(0, 0, 0)),     // the mask: left half
           solid_rect(2, 0, 10, 40, 20, rgb(255, 0, 0)),  // clipped by it
           solid_rect(3, 0, 30, 40, 10, rgb(0, 255, 0)),  // above the clip depth: not clipped
           place_with(1, 1, [](swf::PlaceObject& p) { p.clip_depth = 2; }), place(2, 2), place(3, 3), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{5, 15, 0xffff0000u}, {30, 15, 0xffffffffu}, {5, 5, 0xffffffffu}, {30, 35, 0xff00ff00u}}},
    {"mask_strokes_left_out",
     [] {
       // The mask is the left half's fill and a 4 px stroked L on the right, which a mask
       // leaves out: red shows in the left half only.
       sw::ShapeBuilder b;
       b.fill1(b.add_fill(swf::FillStyle::solid(rgb(0, 0, 0))));
       b.rect(0, 0, 400, 800);
       swf::LineStyle line;
       line.width = 80;
       b.fill1(swf::kNoStyle);
       b.line(b.add_line(line));
       b.move_to(500, 100);
       b.line_to(700, 100);
       b.line_to(700, 700);
       return std::vector<swf::Tag>{
           shape_tag(1, b), solid_rect(2, 0, 0, 40, 40, rgb(255, 0, 0)),
           place_with(1, 1, [](swf::PlaceObject& p) { p.clip_depth = 2; }), place(2, 2), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{5, 15, 0xffff0000u}, {30, 5, 0xffffffffu}, {35, 20, 0xffffffffu}, {25, 30, 0xffffffffu}}},
    {"nested_masks_intersect",
     [] {
       // Depth 1 masks the left half over depths 2..10; inside, a sprite's own mask (top half)
       // clips a full-stage red rectangle: red shows only in the top-left quarter.
       auto inner = sprite(10, {place_with(1, 2, [](swf::PlaceObject& p) { p.clip_depth = 5; }), place(2, 3), show_frame()});
       return std::vector<swf::Tag>{
           solid_rect(1, 0, 0, 20, 40, rgb(0, 0, 0)), solid_rect(2, 0, 0, 40, 20, rgb(0, 0, 0)),
           solid_rect(3, 0, 0, 40, 40, rgb(255, 0, 0)), inner,
           place_with(1, 1, [](swf::PlaceObject& p) { p.clip_depth = 10; }), place(2, 10), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{5, 5, 0xffff0000u}, {30, 5, 0xffffffffu}, {5, 30, 0xffffffffu}, {30, 30, 0xffffffffu}}},
    {"static_text_and_button",
     [] {
       // Text: 10 px squares (height 200 twips) in green at baseline y = 15: glyph 0 at x = 2,
       // glyph 1 at x = 14 (advance 240 twips).
       swf::DefineText t;
       t.id = 2;
       t.matrix = swf::Matrix::identity();
       swf::TextRecord r;
       r.font_id = 1;
       r.height = 200;
       r.color = rgb(0, 160, 0);
       r.x_offset = Twips(40);
       r.y_offset = Twips(300);
       r.glyphs = {{0, 240}, {1, 240}};
       t.records = {r};
       // Button: its up state shows rectangle 3; the over state (rectangle 4) never shows.
       swf::DefineButton b;
       b.id = 5;
       swf::ButtonRecord up;
       up.up = true;
       up.character_id = 3;
       up.depth = 1;
       up.matrix = at(0, 25);
       swf::ButtonRecord over = up;
       over.up = false;
       over.over = true;
       over.character_id = 4;
       over.depth = 2;
       b.records = {up, over};
       return std::vector<swf::Tag>{square_font(1), tag(t), solid_rect(3, 0, 0, 20, 10, rgb(0, 0, 255)),
                                    solid_rect(4, 0, 0, 40, 15, rgb(255, 0, 0)), tag(b), place(1, 2), place(2, 5), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{6, 10, 0xff00a000u}, {15, 10, 0xff00a000u}, {19, 10, 0xffffffffu}, {6, 3, 0xffffffffu},
      {10, 30, 0xff0000ffu}, {30, 30, 0xffffffffu}}},
    {"text_field_with_border",
     [] {
       // A bordered field at (5,5)-(35,25) showing "AB" in 10 px squares of font 1 (codes A, B).
       swf::DefineEditText e = narrow_aaaa_field();
       e.bounds.x_max = Twips(700);
       e.border = true;
       e.initial_text = "<p>AB</p>";
       e.html = true;
       auto font = square_a_font();
       std::get_if<swf::DefineFont>(&font.body)->glyphs[1].code = 'B';
       return std::vector<swf::Tag>{background(rgb(0, 0, 128)), font, tag(e), place(1, 2), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     // Frame at x = 5 and y = 5; text from (7, 7): glyph A 10 px, B 5 px wide after 11.7 px.
     {{5, 15, 0xff000000u}, {20, 5, 0xff000000u}, {35, 15, 0xff000000u}, {35, 25, 0xff000080u},
      {6, 15, 0xffffffffu}, {10, 12, 0xffc80000u}, {21, 12, 0xffc80000u}, {30, 20, 0xffffffffu},
      {2, 2, 0xff000080u}}},
    {"text_field_box_takes_whole_pixels",
     [] {
       // Empty bordered fields from 20.5 to 30.5 px and from 38.2 to 51.85 px across (and
       // down): a box's corner goes to the nearest pixel, a half up and left, its size is
       // rounded, and its frame is the pixel inside each edge but the far ones' (no pixel
       // partly covered, though anti-aliased).
       swf::DefineEditText e = narrow_aaaa_field();
       e.bounds = {Twips(410), Twips(610), Twips(410), Twips(610)};
       e.border = true;
       e.initial_text.reset();
       swf::DefineEditText f = e;
       f.id = 3;
       f.bounds = {Twips(764), Twips(1037), Twips(764), Twips(1037)};
       swf::PlaceObject second;
       second.depth = 2;
       second.character_id = 3;
       return std::vector<swf::Tag>{background(rgb(0, 0, 128)), tag(e), tag(f), place(1, 2), tag(second),
                                    show_frame()};
     },
     60, 60, 60, 60, "High", -1,
     {{20, 25, 0xff000000u}, {21, 25, 0xffffffffu}, {29, 25, 0xffffffffu}, {30, 25, 0xff000000u},
      {31, 25, 0xff000080u}, {25, 20, 0xff000000u}, {25, 30, 0xff000000u}, {25, 31, 0xff000080u},
      {37, 45, 0xff000080u}, {38, 45, 0xff000000u}, {51, 45, 0xffffffffu}, {52, 45, 0xff000000u},
      {53, 45, 0xff000080u}}},
    {"text_field_cuts_off_at_its_bounds",
     [] {
       // A field from x = 5 to 25 px showing "AAAA" in 10 px squares every 11.7 px from x = 7:
       // the second square is cut at the field's right edge, the third not drawn at all.
       return std::vector<swf::Tag>{square_a_font(), tag(narrow_aaaa_field()), place(1, 2), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{10, 12, 0xffc80000u}, {23, 12, 0xffc80000u}, {26, 12, 0xffffffffu}, {32, 12, 0xffffffffu}}},
    {"turned_text_field_cuts_off_too",
     [] {
       // The field above turned a quarter clockwise about (20, 20): its text runs down from
       // y = 7 and is cut at y = 25, through a mask rather than a clip rectangle.
       swf::Matrix turn;
       turn.a = turn.d = Fixed16::from_double(0);
       turn.b = Fixed16::from_double(1);
       turn.c = Fixed16::from_double(-1);
       turn.tx = Twips(800);
       return std::vector<swf::Tag>{square_a_font(), tag(narrow_aaaa_field()), place(1, 2, turn),
                                    show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{28, 10, 0xffc80000u}, {28, 23, 0xffc80000u}, {28, 26, 0xffffffffu}, {28, 32, 0xffffffffu}}},
    {"blend_modes_and_layers",
     [] {
       auto blended = [](uint16_t depth, uint16_t id, swf::BlendMode mode, swf::Matrix m = {}) {
         return place_with(depth, id, [=](swf::PlaceObject& p) {
           p.version = 3;
           p.blend_mode = mode;
           p.matrix = m;
         });
       };
       // A layer holding a blue square with a hole erased from it by a smaller square.
       auto layer = sprite(10, {place(1, 3), blended(2, 4, swf::BlendMode::Erase, at(5, 5)), show_frame()});
       return std::vector<swf::Tag>{
           solid_rect(1, 0, 0, 40, 20, rgb(128, 128, 128)),   // grey top half
           solid_rect(2, 10, 0, 20, 40, rgb(255, 128, 0)),    // orange, multiplied
           solid_rect(3, 0, 0, 20, 20, rgb(0, 0, 255)), solid_rect(4, 0, 0, 10, 10, rgb(0, 0, 0)),
           layer, place(1, 1), blended(2, 2, swf::BlendMode::Multiply),
           blended(3, 10, swf::BlendMode::Layer, at(20, 20)),
           // Erase straight on the stage has no layer to act on and shows nothing.
           blended(4, 4, swf::BlendMode::Erase, at(0, 25)), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{5, 5, 0xff808080u}, {15, 5, 0xff804000u}, {15, 30, 0xffff8000u}, {22, 22, 0xff0000ffu},
      {27, 27, 0xffff8000u}, {32, 27, 0xffffffffu}, {37, 37, 0xff0000ffu}, {3, 30, 0xffffffffu}}},
    {"alpha_blend_in_layer",
     [] {
       // A layer of a green square with a half-transparent Alpha object over its left half:
       // the left half shows at half strength, the right half stays as it was.
       auto alpha_child = place_with(2, 2, [](swf::PlaceObject& p) {
         p.version = 3;
         p.blend_mode = swf::BlendMode::Alpha;
       });
       auto layer = sprite(10, {place(1, 1), alpha_child, show_frame()});
       return std::vector<swf::Tag>{
           solid_rect(1, 0, 0, 40, 40, rgb(0, 255, 0)), solid_rect(2, 0, 0, 20, 40, rgb(0, 0, 0, 128)),
           layer, place_with(1, 10, [](swf::PlaceObject& p) { p.version = 3; p.blend_mode = swf::BlendMode::Layer; }),
           show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{5, 20, 0xff7fff7fu}, {30, 20, 0xff00ff00u}}},
    {"opaque_background_box",
     [] {
       // A sprite of two squares at (0,0) and (20,20), 10 px each, on a yellow opaque
       // background: the box spans both, from (5,5) to (35,35) once placed at (5,5).
       auto two = sprite(10, {place(1, 1), place(2, 1, at(20, 20)), show_frame()});
       return std::vector<swf::Tag>{solid_rect(1, 0, 0, 10, 10, rgb(0, 0, 255)), two,
                                    place_with(1, 10, [](swf::PlaceObject& p) {
                                      p.version = 3;
                                      p.matrix = at(5, 5);
                                      p.background_color = rgb(255, 255, 0);
                                    }),
                                    show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{8, 8, 0xff0000ffu}, {30, 10, 0xffffff00u}, {10, 30, 0xffffff00u}, {30, 30, 0xff0000ffu},
      {2, 2, 0xffffffffu}, {37, 37, 0xffffffffu}}},
    {"cache_as_bitmap_on_whole_pixels",
     [] {
       // Placed at (5.5, 5.5) px, a cached square lands on (6, 6): pixel 5 stays white.
       return std::vector<swf::Tag>{solid_rect(1, 0, 0, 10, 10, rgb(0, 0, 255)),
                                    place_with(1, 1, [](swf::PlaceObject& p) {
                                      p.version = 3;
                                      p.matrix = swf::Matrix::translate(Twips(110), Twips(110));
                                      p.cache_as_bitmap = true;
                                    }),
                                    show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{5, 10, 0xffffffffu}, {6, 10, 0xff0000ffu}, {15, 10, 0xff0000ffu}, {16, 10, 0xffffffffu},
      {10, 5, 0xffffffffu}, {10, 15, 0xff0000ffu}}},
    {"cache_as_bitmap_bounds_on_whole_pixels",
     [] {
       // A square whose own bounds start 0.3 px into the shape, placed at (5, 5) px: the
       // cached bitmap puts the bounds' corner (5.3, 5.3) on (5, 5), so even at High the
       // square covers whole pixels 5..14 and none of its edges is blended.
       sw::ShapeBuilder b;
       b.fill1(b.add_fill(swf::FillStyle::solid(rgb(0, 0, 255))));
       b.rect(6, 6, 200, 200);
       return std::vector<swf::Tag>{shape_tag(1, b), place_with(1, 1, [](swf::PlaceObject& p) {
                                      p.version = 3;
                                      p.matrix = at(5, 5);
                                      p.cache_as_bitmap = true;
                                    }),
                                    show_frame()};
     },
     40, 40, 40, 40, "High", -1,
     {{5, 10, 0xff0000ffu}, {14, 10, 0xff0000ffu}, {15, 10, 0xffffffffu}, {4, 10, 0xffffffffu},
      {10, 5, 0xff0000ffu}, {10, 14, 0xff0000ffu}, {10, 15, 0xffffffffu}}},
    {"fill_rules",
     [] {
       return std::vector<swf::Tag>{overlapping_squares(1, false, 0), overlapping_squares(2, true, 20),
                                    place(1, 1, at(0, 10)), place(2, 2, at(0, 10)), show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{2, 12, 0xff000000u}, {7, 17, 0xffffffffu}, {12, 22, 0xff000000u},
      {22, 12, 0xff000000u}, {27, 17, 0xff000000u}, {32, 22, 0xff000000u}}},
    {"nested_color_transforms",
     [] {
       swf::ColorTransform half_red;  // red * 0.5
       half_red.mult_r = Fixed8(128);
       swf::ColorTransform plus_blue;
       plus_blue.add_b = 200;
       auto inner = sprite(10, {place_with(1, 1, [=](swf::PlaceObject& p) { p.color_transform = plus_blue; }), show_frame()});
       return std::vector<swf::Tag>{solid_rect(1, 0, 0, 20, 20, rgb(200, 100, 0)), inner,
                                    place_with(1, 10, [=](swf::PlaceObject& p) { p.color_transform = half_red; p.matrix = at(10, 10); }),
                                    show_frame()};
     },
     40, 40, 40, 40, "Low", -1,
     {{20, 20, 0xff6464c8u}, {5, 5, 0xffffffffu}}},
    {"morph_midpoint",
     [] { return std::vector<swf::Tag>{morph_tag(1), place_with(1, 1, [](swf::PlaceObject& p) { p.ratio = 32768; }), show_frame()}; },
     40, 40, 40, 40, "Low", -1,
     // Halfway: a 20x20 square at (5,5), purple.
     {{15, 15, 0xff800080u}, {6, 6, 0xff800080u}, {24, 24, 0xff800080u}, {3, 3, 0xffffffffu}, {27, 27, 0xffffffffu}}},
};

std::string golden_dir() { return VANTOREL_STAGE_GOLDEN_DIR; }

int channel_diff(uint32_t a, uint32_t b) {
  int m = 0;
  for (int s = 0; s < 32; s += 8) m = std::max(m, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
  return m;
}

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesImageAndProbes) {
  const GoldenCase& c = GetParam();
  swf::Movie m = movie(c.tags(), c.movie_w, c.movie_h);
  Player p;
  p.set_quality(c.quality);
  p.set_background(c.background);
  p.load(write_file(std::string(c.name) + ".swf", m));
  ASSERT_EQ(p.notice(), "");
  p.play();
  p.step_frame();
  Frame f;
  p.render(f, c.out_w, c.out_h);
  for (const Probe& pr : c.probes) {
    EXPECT_LE(channel_diff(f.at(pr.x, pr.y), pr.argb), pr.tolerance)
        << c.name << " at " << pr.x << "," << pr.y << std::hex << ": 0x" << f.at(pr.x, pr.y)
        << " expected 0x" << pr.argb;
  }
  auto image = tools::to_rgba(f);
  std::string path = golden_dir() + "/" + c.name + ".png";
  switch (vantorel::test_support::golden_mode()) {
    case vantorel::test_support::GoldenMode::Refused:
      FAIL() << "VANTOREL_BLESS_GOLDENS is set under CI: golden images are never written there";
    case vantorel::test_support::GoldenMode::Bless:
      // A picture its probes reject is never blessed.
      ASSERT_FALSE(HasFailure()) << "not writing " << path << ": the probes fail";
      ASSERT_TRUE(tools::write_png(path, image)) << "cannot write " << path;
      return;
    case vantorel::test_support::GoldenMode::Compare:
      break;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << vantorel::test_support::missing_golden(path);
  auto golden = tools::read_png(path);
  ASSERT_TRUE(golden) << golden.error().message;
  ASSERT_EQ(golden->width, image.width);
  ASSERT_EQ(golden->height, image.height);
  // Anti-aliasing may round differently as the rasterizer improves; the structure may not.
  EXPECT_LE(corpus::count_outliers(image, *golden, 8), static_cast<long>(image.rgba.size() / 100))
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(Stage, Golden, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantorel::player::stage
