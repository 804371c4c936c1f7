// Text fields as they first show: the layout of their lines over an embedded font.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "player/stage/edit_text.h"

namespace vantorel::player::stage {
namespace {

swf::DefineFont font_of(const std::vector<uint16_t>& codes) {
  swf::DefineFont f;
  f.id = 3;
  f.version = 2;
  f.has_layout = true;
  f.ascent = 800;
  f.descent = 224;
  for (uint16_t c : codes) {
    swf::Glyph g;
    g.code = c;
    g.advance = 512;
    f.glyphs.push_back(g);
  }
  return f;
}

swf::DefineEditText field(const std::string& text) {
  swf::DefineEditText e;
  e.id = 9;
  e.bounds = {Twips(0), Twips(4000), Twips(0), Twips(2000)};
  e.use_outlines = true;
  e.font_id = 3;
  e.font_height = 400;  // 20 px: a 1024-unit em at 400 twips
  e.initial_text = text;
  return e;
}

TEST(EditText, LinesAlignmentAndMissingGlyphs) {
  swf::DefineFont font = font_of({'a', 'b'});
  swf::DefineEditText e = field("ab\r\nb?a");
  swf::DefineText t = layout_edit_text(e, &font);
  ASSERT_EQ(t.records.size(), 2u);
  // Gutter of 40 twips; baseline at gutter + ascent (800 units * 400/1024 = 312.5).
  EXPECT_EQ(t.records[0].x_offset->value, 40);
  EXPECT_EQ(t.records[0].y_offset->value, 353);
  ASSERT_EQ(t.records[0].glyphs.size(), 2u);
  EXPECT_EQ(t.records[0].glyphs[0].advance, 200);
  // "\r\n" is two breaks, an empty line between: the text goes on two line steps lower
  // ((800 + 224) * 400/1024 = 400 each), '?' left out.
  EXPECT_EQ(t.records[1].y_offset->value, 1153);
  ASSERT_EQ(t.records[1].glyphs.size(), 2u);
  EXPECT_EQ(t.records[1].glyphs[0].index, 1u);

  swf::EditTextLayout centre;
  centre.align = swf::TextAlign::Center;
  e.layout = centre;
  e.initial_text = "ab";
  t = layout_edit_text(e, &font);
  EXPECT_EQ(t.records[0].x_offset->value, (40 + 3960 - 400) / 2);
  centre.align = swf::TextAlign::Right;
  centre.right_margin = 100;
  e.layout = centre;
  t = layout_edit_text(e, &font);
  EXPECT_EQ(t.records[0].x_offset->value, 3960 - 100 - 400);
}

// A pair's kerning moves the glyph after it, but only where the field's HTML asks for it.
// A scrolled field shows its text from the line scrolled to, moved left by the pixels
// scrolled; formatted text takes each run's size and colour.
std::vector<uint32_t> cps_of(const std::string& s) { return std::vector<uint32_t>(s.begin(), s.end()); }

TEST(EditText, ScrolledAndFormattedText) {
  auto view = [](const text::RichText* formatted, int scroll, int hscroll) {
    FieldView v;
    v.formatted = formatted;
    v.scroll = scroll;
    v.hscroll = hscroll;
    return v;
  };
  swf::DefineFont font = font_of({'a', 'b'});
  swf::DefineEditText e = field("ab\nb");
  bool spills = false;
  swf::DefineText t = layout_edit_text(e, &font, &spills, nullptr, view(nullptr, 2, 3));
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_TRUE(spills);  // what scrolled out is cut off
  EXPECT_EQ(t.records[0].x_offset->value, 40 - 60);
  EXPECT_EQ(t.records[0].y_offset->value, 353 - 400);
  EXPECT_EQ(t.records[1].y_offset->value, 353);
  // Past the last line stays at the last.
  t = layout_edit_text(e, &font, nullptr, nullptr, view(nullptr, 99, 0));
  EXPECT_EQ(t.records[1].y_offset->value, 353);

  text::CharFormat big;
  big.size = 40;
  big.color = 0x00ff00;
  text::RichText rich = text::RichText::plain("a", text::CharFormat{});
  rich.append('b', big);
  t = layout_edit_text(e, &font, nullptr, nullptr, view(&rich, 1, 0));
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(t.records[0].height, 240);
  EXPECT_EQ(t.records[1].height, 800);
  EXPECT_EQ(t.records[1].color->g, 255);

  // A run naming another of the movie's fonts is drawn in it, measured by its advances.
  swf::DefineFont other = font_of({'b'});
  other.id = 9;
  other.glyphs[0].advance = 1024;
  text::CharFormat named;
  named.font = "Other";
  rich = text::RichText::plain("a", text::CharFormat{});
  rich.append(cps_of("bb"), named);
  FieldView v = view(&rich, 1, 0);
  v.font_named = [&](const std::string& name, bool, bool) { return name == "Other" ? &other : nullptr; };
  t = layout_edit_text(e, &font, nullptr, nullptr, v);
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(t.records[0].font_id, 3);
  EXPECT_EQ(t.records[1].font_id, 9);
  EXPECT_EQ(t.records[1].glyphs[0].advance, 240);  // a whole em of 12 px
}

TEST(EditText, KerningOnlyWhereTheHtmlAsksForIt) {
  swf::DefineFont font = font_of({'a', 'b'});
  font.kerning = {{'a', 'b', -100}, {'b', 'a', 40}};
  const std::string text = "<font kerning=\"%\">abab</font>";
  const std::pair<char, std::vector<int32_t>> cases[] = {
      // 512 units at 400/1024 = 200 twips; -100 units = -39.06 (floored with the advance).
      {'1', {160, 215, 160, 200}},
      {'0', {200, 200, 200, 200}},
  };
  for (const auto& [flag, advances] : cases) {
    std::string html = text;
    html[html.find('%')] = flag;
    swf::DefineEditText e = field(html);
    e.html = true;
    const swf::DefineText t = layout_edit_text(e, &font);
    ASSERT_EQ(t.records.size(), 1u);
    std::vector<int32_t> got;
    for (const swf::GlyphEntry& g : t.records[0].glyphs) got.push_back(g.advance);
    EXPECT_EQ(got, advances) << "kerning=" << flag;
  }
  // Plain text is never kerned.
  swf::DefineEditText e = field("ab");
  EXPECT_EQ(layout_edit_text(e, &font).records[0].glyphs[0].advance, 200);
}

// A wrapping field breaks a paragraph after the last space that lets a line fit; a word too
// wide for a line breaks before its first glyph past the edge, unless the line has no room for
// one glyph (then the word runs on whole). Glyphs are 200 twips; the field leaves 920 for a
// line, or 170.
TEST(EditText, WordWrapBreaksAtSpacesAndLongWordsAtTheEdge) {
  swf::DefineFont font = font_of({'a', 'b', ' '});
  struct Case {
    const char* text;
    bool wrap;
    std::vector<size_t> glyphs_per_line;
    int32_t right = 1000;
  };
  const Case cases[] = {
      {"ab ab abab", true, {3, 3, 4}},
      {"abababab ab", true, {4, 5, 2}},
      {"ab ab abab", false, {10}},
      {"ab\nab ab ab", true, {2, 3, 3, 2}},
      {"abab", true, {4}, 250},
  };
  for (const Case& c : cases) {
    swf::DefineEditText e = field(c.text);
    e.bounds.x_max = Twips(c.right);
    e.word_wrap = c.wrap;
    const swf::DefineText t = layout_edit_text(e, &font);
    std::vector<size_t> got;
    for (const swf::TextRecord& r : t.records) got.push_back(r.glyphs.size());
    EXPECT_EQ(got, c.glyphs_per_line) << c.text;
    // Every line one step below the last.
    for (size_t i = 1; i < t.records.size(); ++i)
      EXPECT_EQ(t.records[i].y_offset->value - t.records[i - 1].y_offset->value, 400) << c.text;
  }
}

// A justified paragraph's wrapped lines reach the right edge, their spaces widened; its last
// line stays as it is.
TEST(EditText, JustifiedLinesShareTheirRoomAmongSpaces) {
  swf::DefineFont font = font_of({'a', ' '});
  swf::DefineEditText e = field("a a aa a");
  e.bounds.x_max = Twips(1080);  // 1000 for a line: "a a " fits, "a a aa" does not
  e.word_wrap = true;
  swf::EditTextLayout l;
  l.align = swf::TextAlign::Justify;
  e.layout = l;
  const swf::DefineText t = layout_edit_text(e, &font);
  ASSERT_EQ(t.records.size(), 2u);
  // "a a": 600 wide, 400 to share with its one inner space (the trailing one is not counted).
  ASSERT_EQ(t.records[0].glyphs.size(), 4u);
  EXPECT_EQ(t.records[0].glyphs[1].advance, 600);
  EXPECT_EQ(t.records[0].glyphs[3].advance, 200);
  for (const swf::GlyphEntry& g : t.records[1].glyphs) EXPECT_EQ(g.advance, 200);
}

// The indent is signed and moves each paragraph's first line only (not the lines a wrap
// continues it on), never left of the gutter.
TEST(EditText, IndentMovesFirstLinesAndStopsAtTheGutter) {
  swf::DefineFont font = font_of({'a', ' '});
  struct Case {
    uint16_t left_margin;
    uint16_t indent;  // as stored
    int32_t first_x, continued_x;
  };
  const Case cases[] = {
      {0, 40, 80, 40},
      {0, 0xff38, 40, 40},      // -200: held at the gutter
      {160, 0xffb0, 120, 200},  // -80 from a margin of 160
      {0, 0x8000, 40, 40},      // -32768
  };
  for (const Case& c : cases) {
    swf::DefineEditText e = field("aaaa aaaa\na");
    e.bounds.x_max = Twips(1200);  // room for "aaaa" on each line, margin and indent as they are
    e.word_wrap = true;
    swf::EditTextLayout l;
    l.left_margin = c.left_margin;
    l.indent = c.indent;
    e.layout = l;
    const swf::DefineText t = layout_edit_text(e, &font);
    ASSERT_EQ(t.records.size(), 3u) << c.indent;
    EXPECT_EQ(t.records[0].x_offset->value, c.first_x) << c.indent;
    EXPECT_EQ(t.records[1].x_offset->value, c.continued_x) << c.indent;
    EXPECT_EQ(t.records[2].x_offset->value, c.first_x) << c.indent << ": the next paragraph";
  }
}

// Where the format changes a line gets a new record (its own height and colour, no offsets:
// it follows on), and the line's baseline sits below its tallest glyphs.
TEST(EditText, FormatChangesSplitRecordsAndTheTallestSetsTheBaseline) {
  swf::DefineFont font = font_of({'a', 'b'});
  swf::DefineEditText e = field("<font color=\"#0000ff\">a<font size=\"40\">b</font></font>a");
  e.html = true;
  e.color = swf::Rgba{0, 0, 0, 128};
  const swf::DefineText t = layout_edit_text(e, &font);
  ASSERT_EQ(t.records.size(), 3u);
  EXPECT_EQ(t.records[0].color, (swf::Rgba{0, 0, 255, 128}));  // the field's alpha kept
  EXPECT_EQ(t.records[0].height, 400);
  EXPECT_EQ(t.records[1].height, 800);
  EXPECT_FALSE(t.records[1].x_offset);
  EXPECT_EQ(t.records[1].glyphs[0].advance, 400);  // 512 units at 800/1024
  EXPECT_EQ(t.records[2].color, (swf::Rgba{0, 0, 0, 128}));
  // Ascent 800 units at 800/1024 twips = 625, below the 40-twip gutter.
  EXPECT_EQ(t.records[0].y_offset->value, 665);
}

// <textformat> replaces the field's leading, margins and indent for the paragraphs inside it.
TEST(EditText, TextformatSetsItsParagraphsPlace) {
  swf::DefineFont font = font_of({'a'});
  swf::DefineEditText e = field(
      "<textformat leading=\"5\" leftmargin=\"10\" indent=\"-4\"><p>a</p><p>a</p></textformat>"
      "<p>a</p>");
  e.html = true;
  // A field that is not multiline takes no paragraph breaks from its HTML.
  EXPECT_EQ(layout_edit_text(e, &font).records.size(), 1u);
  e.multiline = true;
  const swf::DefineText t = layout_edit_text(e, &font);
  ASSERT_EQ(t.records.size(), 3u);
  EXPECT_EQ(t.records[0].x_offset->value, 40 + 200 - 80);  // gutter, margin 10 px, indent -4 px
  EXPECT_EQ(t.records[1].y_offset->value - t.records[0].y_offset->value, 400 + 100);
  EXPECT_EQ(t.records[2].x_offset->value, 40);  // past </textformat>: the field's own
  EXPECT_EQ(t.records[2].y_offset->value - t.records[1].y_offset->value, 400 + 100);
}

// Whether any line reaches past the field's bounds, so that drawing must cut it off.
TEST(EditText, SaysWhenTextSpillsPastTheBounds) {
  swf::DefineFont font = font_of({'a'});
  struct Case {
    const char* text;
    int32_t width, height;  // of the field, twips
    bool auto_size;
    bool spills;
  };
  const Case cases[] = {
      {"aa", 4000, 2000, false, false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaa", 4000, 2000, false, true},  // 26 x 200 twips across 4000
      {"a\na\na\na\na\na", 4000, 2000, false, true},           // six lines of 400 in 2000
      {"a\na\na\na\na\na", 4000, 2000, true, false},           // the field grows to hold them
  };
  for (const Case& c : cases) {
    swf::DefineEditText e = field(c.text);
    e.bounds.x_max = Twips(c.width);
    e.bounds.y_max = Twips(c.height);
    e.auto_size = c.auto_size;
    bool spills = !c.spills;
    layout_edit_text(e, &font, &spills);
    EXPECT_EQ(spills, c.spills) << c.text;
  }
}

TEST(EditText, PasswordFieldsShowStars) {
  swf::DefineFont font = font_of({'a', '*'});
  swf::DefineEditText e = field("aa\na");
  e.password = true;
  const swf::DefineText t = layout_edit_text(e, &font);
  ASSERT_EQ(t.records.size(), 2u);
  for (const swf::TextRecord& r : t.records)
    for (const swf::GlyphEntry& g : r.glyphs) EXPECT_EQ(g.index, 1u);
  EXPECT_EQ(t.records[0].glyphs.size(), 2u);
}

// HTML a hostile movie could send: formats out of range are ignored, nesting is bounded, and
// broken tags end the text; the layout stays sane.
TEST(EditText, HostileHtmlIsLaidOutSafely) {
  swf::DefineFont font = font_of({'a'});
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<font size=\"" + std::to_string(i % 200) + "\">";
  deep += "a";
  const std::string cases[] = {
      deep,
      "<font size=\"1e308\" letterSpacing=\"nan\" color=\"#zzzzzz\">a</font>",
      "<font size=\"-5\" kerning=\"1\">a",
      "<font color=\"#12345\" size='12>a",
      "<textformat leading=\"1e9\" indent=\"-1e9\" leftmargin=\"inf\"><p align=\"sideways\">a",
      "</font></font></p></textformat>a<",
  };
  for (const std::string& html : cases) {
    swf::DefineEditText e = field(html);
    e.html = true;
    const swf::DefineText t = layout_edit_text(e, &font);
    for (const swf::TextRecord& r : t.records) {
      ASSERT_TRUE(r.height);
      EXPECT_GE(*r.height, 1) << html.substr(0, 40);
      for (const swf::GlyphEntry& g : r.glyphs) EXPECT_LT(std::abs(g.advance), 1 << 24) << html.substr(0, 40);
    }
  }
}

TEST(EditText, NothingToLayOutWithoutAnEmbeddedFont) {
  swf::DefineFont font = font_of({'a'});
  swf::DefineEditText device = field("a");
  device.use_outlines = false;
  EXPECT_TRUE(layout_edit_text(device, &font).records.empty());
  EXPECT_TRUE(layout_edit_text(field("a"), nullptr).records.empty());
  swf::DefineEditText empty = field("");
  EXPECT_TRUE(layout_edit_text(empty, &font).records.empty());
  // Broken UTF-8 is drawn as far as it goes.
  EXPECT_EQ(layout_edit_text(field("a\xff\xe2" "a"), &font).records.at(0).glyphs.size(), 2u);
}

}  // namespace
}  // namespace vantorel::player::stage
