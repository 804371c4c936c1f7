// Text fields without embedded outlines, drawn with device fonts: a stand-in source pins where
// the library puts the glyphs and what it asks for; the system's source shows real text.

#include <gtest/gtest.h>

#include "player/base/utf8.h"
#include "player/player.h"
#include "player/stage/device_text.h"
#include "player/text/device_font.h"
#include "tests/player/stage/fixtures.h"

namespace vantorel::player::stage {
namespace {

using namespace fixtures;

// Every character a square 500 units wide and 700 high on a 1000-unit em, 600 apart; the
// requests are kept.
class SquareFonts final : public text::DeviceFontSource {
 public:
  struct Request {
    std::string family;
    bool bold, italic;
    std::vector<uint32_t> codes;
    bool kerning;
  };
  std::vector<Request> requests;
  bool fail = false;

  Expected<text::DeviceFont> load(const text::FontRequest& r) override {
    requests.push_back({std::string(r.family), r.bold, r.italic, {r.codes.begin(), r.codes.end()}, r.kerning});
    if (fail) return make_error("no fonts");
    text::DeviceFont f;
    f.units_per_em = 1000;
    f.ascent = 800;
    f.descent = 200;
    for (uint32_t c : r.codes) {
      text::DeviceGlyph g;
      g.code = c;
      g.advance = 600;
      if (c != ' ') {
        text::Contour k{{0, 0}, {}};
        for (text::OutlinePoint p : {text::OutlinePoint{0, -700}, {500, -700}, {500, 0}, {0, 0}})
          k.segments.push_back({p, p, false});
        g.contours.push_back(k);
      }
      f.glyphs.push_back(g);
    }
    return f;
  }
};

swf::Tag device_font(uint16_t id, const std::string& name, bool bold = false) {
  swf::DefineFont f;
  f.version = 2;
  f.id = id;
  f.name = name;
  f.bold = bold;
  return tag(f);
}

// A field at (x, y) px, w x h px, 20 px text of font 1, black unless told.
swf::DefineEditText field(uint16_t id, int x, int y, int w, int h, const std::string& text) {
  swf::DefineEditText e;
  e.id = id;
  e.bounds = {Twips(x * 20), Twips((x + w) * 20), Twips(y * 20), Twips((y + h) * 20)};
  e.font_id = 1;
  e.font_height = 400;
  e.color = rgb(0, 0, 0);
  e.initial_text = text;
  return e;
}

std::unique_ptr<Stage> stage_with(std::vector<swf::Tag> tags, text::DeviceFontSource* fonts,
                                  int w = 100, int h = 60) {
  auto s = Stage::create(movie(std::move(tags), w, h), fonts);
  if (!s) return nullptr;
  (*s)->step();
  return std::move(*s);
}

render::Frame draw(Stage& s, int w = 100, int h = 60) {
  render::Frame f;
  DrawSettings settings;
  settings.quality = render::RasterQuality::High;
  s.draw(f, w, h, settings);
  return f;
}

bool dark(uint32_t argb) { return (argb & 0xff) < 128 && ((argb >> 8) & 0xff) < 128 && ((argb >> 16) & 0xff) < 128; }

TEST(DeviceText, GlyphsSitAfterTheGutterOnTheAscentLine) {
  SquareFonts fonts;
  swf::DefineEditText e = field(2, 10, 10, 60, 30, "AB");
  auto s = stage_with({device_font(1, "Arial", true), tag(e), place(1, 2), show_frame()}, &fonts);
  ASSERT_TRUE(s);
  const render::Frame f = draw(*s);
  // 20 px text: the ascent 16 px below the 2 px gutter puts the baseline at y = 28; "A" is a
  // 10 x 14 px square from x = 12, "B" 12 px further on.
  EXPECT_TRUE(dark(f.at(12, 14)));
  EXPECT_TRUE(dark(f.at(21, 27)));
  EXPECT_FALSE(dark(f.at(11, 20)));
  EXPECT_FALSE(dark(f.at(16, 13)));
  EXPECT_FALSE(dark(f.at(16, 28)));
  EXPECT_FALSE(dark(f.at(22, 20)));
  EXPECT_TRUE(dark(f.at(24, 20)));
  EXPECT_FALSE(dark(f.at(34, 20)));
  ASSERT_EQ(fonts.requests.size(), 1u);
  EXPECT_EQ(fonts.requests[0].family, "Arial");
  EXPECT_TRUE(fonts.requests[0].bold);
  EXPECT_FALSE(fonts.requests[0].italic);
}

// Flash draws text in a system font only upright: a turned or skewed device-text field shows
// no text at all (its border stays), while one scaled or moved still does.
TEST(DeviceText, TurnedOrSkewedDeviceTextIsNotDrawn) {
  struct Case {
    const char* name;
    double a, b, c, d;
    bool text_shows;
  };
  const Case cases[] = {{"upright", 1, 0, 0, 1, true},
                        {"scaled", 1.5, 0, 0, 0.8, true},
                        {"turned a quarter", 0, 1, -1, 0, false},
                        {"skewed", 1, 0, 0.3, 1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SquareFonts fonts;
    swf::DefineEditText e = field(2, 0, 0, 30, 30, "AB");
    swf::Matrix m = swf::Matrix::translate(Twips(600), Twips(300));
    m.a = Fixed16::from_double(k.a);
    m.b = Fixed16::from_double(k.b);
    m.c = Fixed16::from_double(k.c);
    m.d = Fixed16::from_double(k.d);
    auto s = stage_with({device_font(1, "Arial"), tag(e), place(1, 2, m), show_frame()}, &fonts);
    ASSERT_TRUE(s);
    const render::Frame f = draw(*s);
    int dark_pixels = 0;
    for (uint32_t p : f.pixels) dark_pixels += dark(p);
    EXPECT_EQ(dark_pixels > 0, k.text_shows) << dark_pixels << " dark pixels";
  }
}

// Fields of one face share one request of every character they show (HTML as its text); a
// field with embedded outlines, or no text, asks for nothing; a password field for its star.
TEST(DeviceText, OneRequestPerFace) {
  SquareFonts fonts;
  swf::DefineEditText html = field(3, 0, 0, 50, 30, "<p>ab<font size=\"30\" kerning=\"1\">c</font></p><p>a</p>");
  html.html = true;
  swf::DefineEditText outlined = field(4, 0, 0, 50, 30, "xyz");
  outlined.use_outlines = true;
  swf::DefineEditText empty = field(5, 0, 0, 50, 30, "");
  swf::DefineEditText other = field(6, 0, 0, 50, 30, "q");
  other.font_id = 7;
  swf::DefineEditText password = field(8, 0, 0, 50, 30, "secret");
  password.font_id = 7;
  password.password = true;
  auto s = stage_with({device_font(1, "_sans"), device_font(7, std::string("Verdana\0junk", 12)), tag(field(2, 0, 0, 50, 30, "ba d")),
                       tag(html), tag(outlined), tag(empty), tag(other), tag(password), show_frame()},
                      &fonts);
  ASSERT_TRUE(s);
  ASSERT_EQ(fonts.requests.size(), 2u);
  std::map<std::string, std::vector<uint32_t>> codes;
  std::map<std::string, bool> kerning;
  for (const auto& r : fonts.requests) codes[r.family] = r.codes, kerning[r.family] = r.kerning;
  EXPECT_EQ(codes["Verdana"], (std::vector<uint32_t>{'q', '*'}));  // cut at the NUL; stars
  EXPECT_EQ(codes["_sans"], (std::vector<uint32_t>{'b', 'a', ' ', 'd', 'c'}));
  // Kerning pairs are asked for only where a field's HTML kerns.
  EXPECT_TRUE(kerning["_sans"]);
  EXPECT_FALSE(kerning["Verdana"]);
}

// A movie of many faces and characters asks for a bounded number of each.
TEST(DeviceText, WhatAMovieAsksForIsBounded) {
  SquareFonts fonts;
  std::vector<swf::Tag> tags;
  std::string utf8;  // 3000 distinct characters
  for (uint32_t c = 0x4e00; c < 0x4e00 + 3000; ++c) append_utf8(utf8, c);
  for (uint16_t i = 0; i < 100; ++i) {
    tags.push_back(device_font(uint16_t(1000 + i), "Face " + std::to_string(i)));
    swf::DefineEditText e = field(uint16_t(2000 + i), 0, 0, 50, 30, utf8);
    e.font_id = uint16_t(1000 + i);
    tags.push_back(tag(e));
  }
  tags.push_back(show_frame());
  ASSERT_TRUE(stage_with(std::move(tags), &fonts));
  EXPECT_EQ(fonts.requests.size(), DeviceTextFonts::kMaxFaces);
  size_t total = 0;
  for (const auto& r : fonts.requests) {
    EXPECT_LE(r.codes.size(), text::kMaxGlyphsPerFont);
    total += r.codes.size();
  }
  EXPECT_EQ(total, DeviceTextFonts::kMaxCharacters);
}

// The device font takes an id the movie leaves free: a shape at the top id still draws.
TEST(DeviceText, DeviceFontsTakeFreeIds) {
  SquareFonts fonts;
  auto s = stage_with({device_font(1, "_serif"), solid_rect(0xffff, 0, 40, 10, 10, rgb(0, 0, 255)),
                       tag(field(0xfffe, 40, 0, 50, 30, "A")), place(1, 0xffff), place(2, 0xfffe), show_frame()},
                      &fonts);
  ASSERT_TRUE(s);
  const render::Frame f = draw(*s);
  EXPECT_EQ(f.at(5, 45), 0xff0000ffu);
  EXPECT_TRUE(dark(f.at(45, 10)));
}

// With no font to be had, a field shows its border and background only, as without a source.
TEST(DeviceText, NoFontLeavesTheBorderOnly) {
  SquareFonts failing;
  failing.fail = true;
  for (SquareFonts* fonts : {&failing, static_cast<SquareFonts*>(nullptr)}) {
    swf::DefineEditText e = field(2, 10, 10, 60, 30, "AB");
    e.border = true;
    auto s = stage_with({device_font(1, "Arial"), tag(e), place(1, 2), show_frame()}, fonts);
    ASSERT_TRUE(s);
    const render::Frame f = draw(*s);
    EXPECT_TRUE(dark(f.at(10, 20)));  // the border
    for (int y = 12; y < 39; ++y)
      for (int x = 12; x < 69; ++x) ASSERT_FALSE(dark(f.at(x, y))) << x << "," << y;
  }
}

// Whatever a field's text, nothing of it lands outside its bounds.
TEST(DeviceText, SystemFontTextStaysInsideItsField) {
  auto fonts = text::make_device_font_source();
  const uint32_t probe[] = {'H'};
  if (!fonts || !fonts->load({"_sans", false, false, probe})) GTEST_SKIP() << "no system fonts";
  for (const char* family : {"_sans", "Times New Roman", "_typewriter"}) {
    SCOPED_TRACE(family);
    auto s = stage_with({device_font(1, family), tag(field(2, 10, 10, 60, 24, "HHHHHHHHHHHH\nHHHH\nHHHH")),
                         place(1, 2), show_frame()},
                        fonts.get());
    ASSERT_TRUE(s);
    const render::Frame f = draw(*s);
    // The first H's stem: inside the 2 px gutter, between the cap height and the baseline
    // (20 px text: baseline near y = 28).
    int stem = 0;
    for (int x = 12; x < 16; ++x) stem += dark(f.at(x, 22));
    EXPECT_GT(stem, 0);
    EXPECT_FALSE(dark(f.at(12, 14)));  // above the cap height
    EXPECT_FALSE(dark(f.at(11, 22)));  // in the gutter
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        if (x >= 10 && x < 70 && y >= 10 && y < 34) continue;
        ASSERT_FALSE(dark(f.at(x, y))) << x << "," << y;
      }
  }
}

// The player hands its device fonts to each movie it loads, the next one too; a DefineFont 1
// takes its name from its DefineFontInfo.
TEST(DeviceText, PlayerDrawsDeviceTextMovieAfterMovie) {
  auto probe_fonts = text::make_device_font_source();
  const uint32_t probe[] = {'H'};
  if (!probe_fonts || !probe_fonts->load({"_sans", false, false, probe})) GTEST_SKIP() << "no system fonts";
  swf::DefineFont font;
  font.version = 1;
  font.id = 1;
  swf::DefineFontInfo info;
  info.font_id = 1;
  info.name = "_sans";
  const std::string path = write_file(
      "device_text.swf", movie({tag(font), tag(info), tag(field(2, 0, 0, 100, 40, "HHHHHHHH")), place(1, 2), show_frame()}, 100, 40));
  Player p;
  for (int load = 0; load < 2; ++load) {
    p.load(path);
    p.play();
    p.advance(Clock::now());  // frame 1
    render::Frame f;
    p.render(f, 100, 40);
    int inked = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) inked += dark(f.at(x, y));
    EXPECT_GT(inked, 50) << "load " << load;
  }
}

}  // namespace
}  // namespace vantorel::player::stage
