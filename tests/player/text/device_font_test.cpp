// Device fonts: family names from movies made safe, system glyphs as a DefineFont3, and the
// fontconfig/FreeType source (skipped where the system has no fonts).

#include <gtest/gtest.h>

#include <string>

#include "player/text/device_define_font.h"
#include "player/text/device_font.h"

namespace vantorel::player::text {
namespace {

TEST(DeviceFont, FamilyNamesAreCleanedBeforeLookup) {
  const std::pair<std::string, std::string> cases[] = {
      {"Arial", "Arial"},
      {std::string("Times New Roman\0junk", 20), "Times New Roman"},  // cut at the NUL
      {"  _sans \t", "_sans"},                                        // controls dropped, trimmed
      {"Caf\xc3\xa9", "Caf\xc3\xa9"},                                 // UTF-8 kept
      {"Caf\xe9", "Caf\xc3\xa9"},                                     // not UTF-8: Latin-1
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                               // overlong: Latin-1 too
      {"\x01\x02", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(clean_family_name(in), out) << in;
  // Long names are cut between characters, and stay the UTF-8 they were.
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xe2\x82\xac";
  const std::string cut = clean_family_name(euros);
  EXPECT_GT(cut.size(), kMaxFamilyName - 3);
  EXPECT_EQ(cut, euros.substr(0, cut.size()));
  EXPECT_EQ(cut.size() % 3, 0u);
}

DeviceGlyph square_glyph(uint32_t code) {
  DeviceGlyph g;
  g.code = code;
  g.advance = 600;
  Contour c{{0, -700}, {}};
  c.segments.push_back({{500, -700}, {500, -700}, false});
  c.segments.push_back({{500, 0}, {500, 0}, false});
  c.segments.push_back({{250, 100}, {0, 0}, true});
  c.segments.push_back({{0, -700}, {0, -700}, false});
  g.contours.push_back(c);
  return g;
}

TEST(DeviceFont, BecomesADefineFont3) {
  DeviceFont font;
  font.units_per_em = 1000;
  font.ascent = 900;
  font.descent = 250;
  font.glyphs = {square_glyph('A'), square_glyph(0x1f600), square_glyph('B'), square_glyph('A')};
  font.kerning = {{'A', 'B', -50}, {'A', 0x1f600, -10}};
  const swf::DefineFont f = device_define_font(font, 77);
  EXPECT_EQ(f.id, 77);
  EXPECT_EQ(f.version, 3);
  EXPECT_TRUE(f.has_layout);
  EXPECT_EQ(f.ascent, 18432);  // 900 of 1000 on a 20480 em
  EXPECT_EQ(f.descent, 5120);
  // The glyph past U+FFFF and the repeat are left out, and kerning that names them.
  ASSERT_EQ(f.glyphs.size(), 2u);
  EXPECT_EQ(f.glyphs[0].code, 'A');
  EXPECT_EQ(f.glyphs[1].code, 'B');
  EXPECT_EQ(f.glyphs[0].advance, 12288);
  ASSERT_EQ(f.kerning.size(), 1u);
  EXPECT_EQ(f.kerning[0], (swf::KerningPair{'A', 'B', -1024}));
  // Edges scaled, y kept downwards, the curve kept, the one fill on the left.
  const swf::Shape& s = f.glyphs[0].shape;
  ASSERT_EQ(s.edges.size(), 4u);
  ASSERT_EQ(s.layers.size(), 1u);
  EXPECT_EQ(s.layers[0].edges_end, 4u);
  EXPECT_EQ(s.edges[0].from, (swf::Point{Twips(0), Twips(-14336)}));
  EXPECT_EQ(s.edges[1].to, (swf::Point{Twips(10240), Twips(0)}));
  EXPECT_TRUE(s.edges[2].curved);
  EXPECT_EQ(s.edges[2].control, (swf::Point{Twips(5120), Twips(2048)}));
  for (const swf::Edge& e : s.edges) {
    EXPECT_EQ(e.fill0, 0u);
    EXPECT_EQ(e.fill1, swf::kNoStyle);
  }
}

TEST(DeviceFont, OutOfRangeMetricsAreClamped) {
  DeviceFont font;
  font.units_per_em = 1;  // every unit an em: far past what the fields hold
  font.ascent = 1e9f;
  font.descent = -5;
  DeviceGlyph g = square_glyph('x');
  g.advance = -1e9f;
  g.contours[0].start = {1e30f, -1e30f};
  font.glyphs = {g};
  const swf::DefineFont f = device_define_font(font, 1);
  EXPECT_EQ(f.ascent, 65535);
  EXPECT_EQ(f.descent, 0);
  ASSERT_EQ(f.glyphs.size(), 1u);
  EXPECT_EQ(f.glyphs[0].advance, 0);  // advances are unsigned
  EXPECT_LE(std::abs(f.glyphs[0].shape.edges[0].from.x.value), 1 << 22);
  // No em at all: a blank font rather than a division by zero.
  font.units_per_em = 0;
  EXPECT_EQ(device_define_font(font, 1).glyphs[0].advance, 0);
}

// The system's source with the sans-serif face loaded, or a skip.
struct SystemFonts {
  std::unique_ptr<DeviceFontSource> source = make_device_font_source();
  bool usable() {
    if (!source) return false;
    const uint32_t codes[] = {'H'};
    auto f = source->load({"_sans", false, false, codes});
    return f && !f->glyphs.empty();
  }
};

#define SKIP_WITHOUT_SYSTEM_FONTS(fonts) \
  if (!(fonts).usable()) GTEST_SKIP() << "no system fonts"

TEST(SystemFonts, GenericNamesGiveOutlinesAndMetrics) {
  SystemFonts fonts;
  SKIP_WITHOUT_SYSTEM_FONTS(fonts);
  const std::u32string text = U"Hg \u00e9\U0001F600";
  const std::vector<uint32_t> codes(text.begin(), text.end());
  for (const char* family : {"_sans", "_serif", "_typewriter", "Arial", "Times New Roman", ""}) {
    SCOPED_TRACE(family);
    auto f = fonts.source->load({family, false, false, codes});
    ASSERT_TRUE(f);
    EXPECT_GT(f->units_per_em, 0);
    EXPECT_GT(f->ascent, f->units_per_em / 2);
    EXPECT_GT(f->descent, 0);
    ASSERT_GE(f->glyphs.size(), 3u);
    // In the order asked; the space has an advance and no outline.
    EXPECT_EQ(f->glyphs[0].code, 'H');
    EXPECT_EQ(f->glyphs[2].code, ' ');
    EXPECT_TRUE(f->glyphs[2].contours.empty());
    EXPECT_GT(f->glyphs[2].advance, 0);
    // H stands on the baseline and rises to about the cap height (y downwards); g descends.
    float top = 0, bottom = 0, g_bottom = 0;
    for (const Contour& c : f->glyphs[0].contours) {
      for (const OutlineSegment& s : c.segments) {
        top = std::min(top, s.to.y);
        bottom = std::max(bottom, s.to.y);
      }
    }
    for (const Contour& c : f->glyphs[1].contours)
      for (const OutlineSegment& s : c.segments) g_bottom = std::max(g_bottom, s.to.y);
    EXPECT_LT(top, -0.5f * f->units_per_em);
    EXPECT_GT(top, -f->ascent);
    EXPECT_NEAR(bottom, 0, f->units_per_em / 100);
    EXPECT_GT(g_bottom, 0.1f * f->units_per_em);
    // Each contour closes where it starts.
    for (const Contour& c : f->glyphs[0].contours) {
      ASSERT_FALSE(c.segments.empty());
      EXPECT_EQ(c.segments.back().to, c.start);
    }
  }
}

// Flash's generic names take the fonts Windows shows for them (or what the system has in
// their place), so text measures as the movie's author saw it.
TEST(SystemFonts, GenericNamesMeasureLikeWindowsFonts) {
  SystemFonts fonts;
  SKIP_WITHOUT_SYSTEM_FONTS(fonts);
  const std::u32string text = U"Wide iiii text";
  const std::vector<uint32_t> codes(text.begin(), text.end());
  const std::pair<const char*, const char*> cases[] = {
      {"_sans", "Arial"}, {"_serif", "Times New Roman"}, {"_typewriter", "Courier New"}, {"", "Times New Roman"}};
  for (const auto& [generic, windows] : cases) {
    auto a = fonts.source->load({generic, false, false, codes});
    auto b = fonts.source->load({windows, false, false, codes});
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->glyphs.size(), b->glyphs.size());
    for (size_t i = 0; i < a->glyphs.size(); ++i)
      EXPECT_EQ(a->glyphs[i].advance / a->units_per_em, b->glyphs[i].advance / b->units_per_em) << generic;
  }
}

TEST(SystemFonts, MonospaceAndBoldShowInTheGlyphs) {
  SystemFonts fonts;
  SKIP_WITHOUT_SYSTEM_FONTS(fonts);
  const uint32_t codes[] = {'i', 'W'};
  auto mono = fonts.source->load({"_typewriter", false, false, codes});
  auto sans = fonts.source->load({"_sans", false, false, codes});
  auto bold = fonts.source->load({"_sans", true, false, codes});
  ASSERT_TRUE(mono && sans && bold);
  ASSERT_EQ(mono->glyphs.size(), 2u);
  ASSERT_EQ(sans->glyphs.size(), 2u);
  ASSERT_EQ(bold->glyphs.size(), 2u);
  EXPECT_EQ(mono->glyphs[0].advance, mono->glyphs[1].advance);
  EXPECT_LT(sans->glyphs[0].advance, sans->glyphs[1].advance);
  // Bold's stems are thicker: the i is wider in ink.
  auto ink_width = [](const DeviceFont& f) {
    float x0 = 1e9f, x1 = -1e9f;
    for (const Contour& c : f.glyphs[0].contours)
      for (const OutlineSegment& s : c.segments) x0 = std::min(x0, s.to.x), x1 = std::max(x1, s.to.x);
    return (x1 - x0) / f.units_per_em;
  };
  EXPECT_GT(ink_width(*bold), ink_width(*sans) * 1.2f);
}

// The middle of a glyph's outline points in its top and bottom fifths (y downwards).
std::pair<float, float> top_and_bottom_middles(const DeviceGlyph& g) {
  float y0 = 0, y1 = 0;
  for (const Contour& c : g.contours)
    for (const OutlineSegment& s : c.segments) y0 = std::min(y0, s.to.y), y1 = std::max(y1, s.to.y);
  const float band = (y1 - y0) / 5;
  float top[2] = {1e9f, -1e9f}, bottom[2] = {1e9f, -1e9f};
  for (const Contour& c : g.contours) {
    for (const OutlineSegment& s : c.segments) {
      float* b = s.to.y < y0 + band ? top : s.to.y > y1 - band ? bottom : nullptr;
      if (!b) continue;
      b[0] = std::min(b[0], s.to.x);
      b[1] = std::max(b[1], s.to.x);
    }
  }
  return {(top[0] + top[1]) / 2, (bottom[0] + bottom[1]) / 2};
}

// Italic leans whether the family has an italic face or only an upright one that is slanted
// for it (fontconfig may already call such a face oblique: the face itself is asked).
TEST(SystemFonts, ItalicLeansAndRomanStandsUp) {
  SystemFonts fonts;
  SKIP_WITHOUT_SYSTEM_FONTS(fonts);
  const uint32_t codes[] = {'I'};
  for (const char* family : {"_sans", "_serif", "_typewriter", "DejaVu Sans Mono", "Noto Sans Mono", "Droid Sans Fallback"}) {
    for (bool italic : {false, true}) {
      SCOPED_TRACE(std::string(family) + (italic ? " italic" : ""));
      auto f = fonts.source->load({family, false, italic, codes});
      ASSERT_TRUE(f);
      ASSERT_EQ(f->glyphs.size(), 1u);
      auto [top, bottom] = top_and_bottom_middles(f->glyphs[0]);
      const float lean = (top - bottom) / f->units_per_em;
      if (italic) {
        EXPECT_GT(lean, 0.05f);
      } else {
        EXPECT_NEAR(lean, 0, 0.02f);
      }
    }
  }
}

// A character the family's font lacks comes from a font the system has it in, at the size it
// would have there: the snowman, say, which DejaVu Sans has and the serif fonts do not.
TEST(SystemFonts, MissingCharactersFallBackOnFontsThatHaveThem) {
  SystemFonts fonts;
  SKIP_WITHOUT_SYSTEM_FONTS(fonts);
  const uint32_t codes[] = {'A', 0x2603};
  auto reference = fonts.source->load({"DejaVu Sans", false, false, codes});
  if (!reference || reference->glyphs.size() != 2) GTEST_SKIP() << "no font with a snowman";
  const float snowman_em = reference->glyphs[1].advance / reference->units_per_em;
  for (const char* family : {"_serif", "Times New Roman"}) {
    SCOPED_TRACE(family);
    auto f = fonts.source->load({family, false, false, codes});
    ASSERT_TRUE(f);
    ASSERT_EQ(f->glyphs.size(), 2u);
    EXPECT_EQ(f->glyphs[1].code, 0x2603u);
    EXPECT_FALSE(f->glyphs[1].contours.empty());
    EXPECT_NEAR(f->glyphs[1].advance / f->units_per_em, snowman_em, 0.01);
  }
  // Characters no font has are left out.
  const uint32_t unassigned[] = {'A', 0x10fffd};
  auto f = fonts.source->load({"_sans", false, false, unassigned});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->glyphs.size(), 1u);
}

// A name is only ever a family to match: what would mean a file, a weight or spacing in
// fontconfig's pattern syntax means nothing, and the system's fallback font answers.
TEST(SystemFonts, HostileFamilyNamesAreJustNames) {
  SystemFonts fonts;
  SKIP_WITHOUT_SYSTEM_FONTS(fonts);
  const uint32_t codes[] = {'i', 'W'};
  auto fallback = fonts.source->load({"No Such Family Anywhere", false, false, codes});
  ASSERT_TRUE(fallback);
  const std::string hostile[] = {
      "No Such Family Anywhere:file=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
      "No Such Family Anywhere:spacing=mono:weight=200",
      "No Such Family Anywhere=file=/etc/passwd",
      ":file=/etc/passwd",
      std::string(100000, 'A') + ":file=/dev/zero",
      std::string("No Such Family Anywhere\0:file=/etc/passwd", 42),
  };
  for (const std::string& name : hostile) {
    auto f = fonts.source->load({name, false, false, codes});
    ASSERT_TRUE(f) << name.substr(0, 80);
    ASSERT_EQ(f->glyphs.size(), fallback->glyphs.size());
    EXPECT_EQ(f->glyphs[0].advance / f->units_per_em, fallback->glyphs[0].advance / fallback->units_per_em)
        << name.substr(0, 80);
  }
}

TEST(SystemFonts, RequestsAreBounded) {
  SystemFonts fonts;
  SKIP_WITHOUT_SYSTEM_FONTS(fonts);
  // Every code point of the Basic Multilingual Plane, some repeated: at most the cap come back.
  std::vector<uint32_t> codes;
  for (uint32_t c = 0x20; c < 0x10000; ++c) codes.push_back(c);
  codes.insert(codes.begin(), codes.begin(), codes.begin() + 100);
  codes.push_back(0xffffffffu);
  auto f = fonts.source->load({"_sans", false, false, codes});
  ASSERT_TRUE(f);
  EXPECT_LE(f->glyphs.size(), kMaxGlyphsPerFont);
  EXPECT_GT(f->glyphs.size(), 90u);
}

}  // namespace
}  // namespace vantorel::player::text
