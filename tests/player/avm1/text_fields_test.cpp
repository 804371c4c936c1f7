// Text fields as scripts see them, through the player: a placed field is a TextField whose
// properties read and change it, createTextField makes one, a field follows its variable
// both ways, TextFormat keeps its members as Flash converts them, a clip's static text reads
// through TextSnapshot, and text a script sets is what the next frame draws.
#include <gtest/gtest.h>

#include "player/player.h"
#include "player/swf/tag_code.h"
#include "tests/player/avm1/movie_trace.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"
#include "tools/swfwriter/shape_builder.h"

namespace vantorel::player {
namespace {

using namespace stage::fixtures;
namespace sw = vantorel::swfwriter;

swf::Tag script(const std::string& source) {
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << source;
  return tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}});
}

// Traces `expr` as the script reads it: push the value's code first.
std::string trace_of(const std::string& value_code) { return value_code + "\ntrace\n"; }

// A font whose "A" is a full em square above the baseline and whose "B" is narrower, with
// advances of 1200 units.
swf::Tag square_font(uint16_t id) {
  swf::DefineFont f;
  f.id = id;
  f.version = 2;
  f.name = "Squares";
  f.has_layout = true;
  f.ascent = 1024;
  f.descent = 0;
  auto glyph = [](uint16_t code, int w) {
    sw::ShapeBuilder b;
    b.fill1(b.add_fill(swf::FillStyle::solid(rgb(0, 0, 0))));
    b.rect(0, -1024, w, 1024);
    swf::Glyph g;
    g.shape = b.shape();
    g.code = code;
    g.advance = 1200;
    return g;
  };
  f.glyphs = {glyph('A', 1024), glyph('B', 512)};
  return tag(f);
}

// Field 2 at (0, 0) to (100, 20) px in font 1 at 10 px, in red.
swf::DefineEditText field_def(const std::string& text, const std::string& variable = "") {
  swf::DefineEditText e;
  e.id = 2;
  e.bounds = {Twips(0), Twips(2000), Twips(0), Twips(400)};
  e.use_outlines = true;
  e.font_id = 1;
  e.font_height = 200;
  e.color = rgb(200, 0, 0);
  e.initial_text = text;
  e.variable_name = variable;
  e.read_only = true;
  return e;
}

swf::Tag place_field(const std::string& name, uint16_t depth = 1) {
  swf::PlaceObject p;
  p.depth = depth;
  p.character_id = 2;
  p.name = name;
  return tag(p);
}

std::string traced(const char* file, std::vector<swf::Tag> tags, int frames, int version = 8) {
  return testing::traced_movie(file, std::move(tags), frames, version);
}

// Pushes tf.<member> (a getVariable of the field, then getMember).
std::string member(const std::string& object, const std::string& name) {
  return "push \"" + object + "\"\ngetVariable\npush \"" + name + "\"\ngetMember\n";
}
std::string set_member(const std::string& object, const std::string& name, const std::string& value) {
  return "push \"" + object + "\"\ngetVariable\npush \"" + name + "\", " + value + "\nsetMember\n";
}

TEST(TextFields, APlacedFieldIsATextFieldObject) {
  const std::string s =
      trace_of("push \"tf\"\ngetVariable\ntypeOf") +
      trace_of("push \"tf\"\ngetVariable\npush \"TextField\"\ngetVariable\ninstanceOf") +
      trace_of("push \"tf\"\ngetVariable") +  // its path, as a clip's
      trace_of(member("tf", "_name")) + trace_of(member("tf", "text")) + trace_of(member("tf", "length")) +
      trace_of(member("tf", "type")) + trace_of(member("tf", "variable")) + set_member("tf", "text", "\"ABA\"") +
      trace_of(member("tf", "text")) + trace_of(member("tf", "length")) +
      trace_of(member("tf", "htmlText")) +  // a plain field's HTML is its text
      set_member("tf", "type", "\"INPUT\"") + trace_of(member("tf", "type")) +
      set_member("tf", "type", "\"nonsense\"") + trace_of(member("tf", "type")) +
      set_member("tf", "_x", "12") + trace_of(member("tf", "_x")) +
      set_member("tf", "_width", "40") + trace_of(member("tf", "_width")) + trace_of(member("tf", "_xscale")) +
      set_member("tf", "backgroundColor", "-1") + trace_of(member("tf", "backgroundColor")) +
      // The prototype's getters give nothing on anything that is no field.
      trace_of("push \"TextField\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"text\"\ngetMember");
  auto tags = {square_font(1), tag(field_def("AB")), place_field("tf"), script(s), show_frame()};
  EXPECT_EQ(traced("field_object.swf", tags, 1),
            "object\ntrue\n_level0.tf\ntf\nAB\n2\ndynamic\nnull\nABA\n3\nABA\ninput\ninput\n12\n40\n100\n"
            "16777215\nundefined\n");
  // Before Flash 6 a field is no object of its own class: typeof says movieclip and TextField
  // has no prototype.
  auto v5 = {square_font(1), tag(field_def("AB")), place_field("tf"),
             script(trace_of("push \"tf\"\ngetVariable\ntypeOf") + trace_of(member("TextField", "prototype")) +
                    trace_of(member("tf", "text"))),
             show_frame()};
  EXPECT_EQ(traced("field_object_v5.swf", v5, 1, 5), "movieclip\nundefined\nAB\n");
}

TEST(TextFields, CreateTextFieldMakesOneAndRemoveTextFieldTakesItAway) {
  const std::string s =
      "push 10, 20, 5, 6, 3, \"made\", 6, \"_root\"\ngetVariable\npush \"createTextField\"\ncallMethod\ntrace\n" +
      trace_of(member("made", "_x")) + trace_of(member("made", "_width")) + trace_of(member("made", "text")) +
      trace_of(member("made", "type")) + trace_of(member("made", "selectable")) +
      trace_of(member("made", "mouseWheelEnabled")) + set_member("made", "mouseWheelEnabled", "false") +
      trace_of(member("made", "mouseWheelEnabled")) +
      trace_of(member("made", "autoSize")) + set_member("made", "autoSize", "true") +
      trace_of(member("made", "autoSize")) +
      "push 0, \"made\"\ngetVariable\npush \"getDepth\"\ncallMethod\ntrace\n" +
      "push 0, \"made\"\ngetVariable\npush \"removeTextField\"\ncallMethod\npop\n" +
      trace_of("push \"made\"\ngetVariable") +
      // A field the timeline placed stays.
      "push 0, \"tf\"\ngetVariable\npush \"removeTextField\"\ncallMethod\npop\n" + trace_of(member("tf", "text")) +
      // Whole pixels; nonsense sizes make an empty box, and a negative one reaches back from
      // the field's place (wrapped text in it still ends).
      "push -2.9, -5.9, 3.9, 2.1, 5, \"cut\", 6, \"_root\"\ngetVariable\npush \"createTextField\"\ncallMethod\npop\n" +
      trace_of(member("cut", "_x")) + trace_of(member("cut", "_y")) + trace_of(member("cut", "_width")) +
      trace_of(member("cut", "_height")) + set_member("cut", "wordWrap", "true") +
      set_member("cut", "multiline", "true") + set_member("cut", "text", "\"A B A B\"") +
      trace_of(member("cut", "text")) + set_member("cut", "_height", "3.94") + trace_of(member("cut", "_height")) +
      "push \"tall\", -5, 1e300, \"nan\", 4, \"odd\", 6, \"_root\"\ngetVariable\npush \"createTextField\"\ncallMethod\npop\n" +
      trace_of(member("odd", "_width"));
  auto tags = {square_font(1), tag(field_def("AB")), place_field("tf"), script(s), show_frame()};
  EXPECT_EQ(traced("create_field.swf", tags, 1),
            "_level0.made\n6\n20\n\ndynamic\ntrue\ntrue\nfalse\nnone\nleft\n3\nundefined\nAB\n2\n3\n5\n2\nA B A B\n3.9\n5\n");
}

// A copy of a field is placed as the field is but made anew of its definition: what scripts
// changed of its text and box stays behind.
TEST(TextFields, DuplicatingAFieldStartsFromItsDefinition) {
  const std::string s = set_member("tf", "text", "\"BB\"") + set_member("tf", "background", "false") +
                        set_member("tf", "_x", "9") + "push \"tf\"\ngetVariable\npush \"copy\", 16390\ncloneSprite\n" +
                        trace_of(member("copy", "text")) + trace_of(member("copy", "_x")) +
                        trace_of(member("copy", "background")) + trace_of(member("tf", "text"));
  swf::DefineEditText def = field_def("AB");
  def.border = true;
  auto tags = {square_font(1), tag(def), place_field("tf"), script(s), show_frame()};
  EXPECT_EQ(traced("duplicate_field.swf", tags, 1), "AB\n9\ntrue\nBB\n");
}

TEST(TextFields, AVariableAndItsFieldFollowEachOther) {
  // Frame 1: the field placed with text gives its variable that text; setting either changes
  // the other. Frame 2: a change of the variable shows in the field after the frame's scripts.
  auto tags = {square_font(1), tag(field_def("AB", "v")), place_field("tf"),
               script(trace_of("push \"v\"\ngetVariable") + "push \"v\", \"BA\"\nsetVariable\n" +
                      trace_of(member("tf", "text")) + set_member("tf", "text", "\"AAB\"") +
                      trace_of("push \"v\"\ngetVariable")),
               show_frame(), script("push \"v\", 42\nsetVariable\n"), show_frame(),
               script(trace_of(member("tf", "text")) + "stop"), show_frame()};
  EXPECT_EQ(traced("variable.swf", tags, 3), "AB\nBA\nAAB\n42\n");

  // An empty field leaves its variable unset; a variable naming a plain object's member is
  // read once, and a new variable shows the field's first text again.
  auto more = {square_font(1), tag(field_def("", "v")), place_field("tf"),
               script(trace_of("push \"v\"\ngetVariable") + "push \"o\", \"m\", \"from o\", 1\ninitObject\nsetVariable\n" +
                      set_member("tf", "variable", "\"o.m\"") + trace_of(member("tf", "text")) +
                      set_member("o", "m", "\"changed\"")),
               show_frame(), script(trace_of(member("tf", "text")) + "stop"), show_frame()};
  EXPECT_EQ(traced("variable_object.swf", more, 2), "undefined\nfrom o\nfrom o\n");
}

TEST(TextFields, AVariableThatCannotChangeLeavesTheFieldItsNewText) {
  auto tags = {square_font(1), tag(field_def("AB", "v")), place_field("tf"),
               script("push 7, \"v\", \"_root\"\ngetVariable\npush 3, \"ASSetPropFlags\"\ncallFunction\npop\n" +
                      set_member("tf", "text", "\"BB\"") + trace_of("push \"v\"\ngetVariable")),
               show_frame(), script(trace_of(member("tf", "text")) + "stop"), show_frame()};
  EXPECT_EQ(traced("variable_read_only.swf", tags, 2), "AB\nBB\n");
}

// A button keeps no variables: a field in one follows its variable on the button's parent.
TEST(TextFields, AFieldInAButtonFollowsTheButtonsParent) {
  swf::DefineButton b;
  b.id = 5;
  swf::ButtonRecord up;
  up.up = true;
  up.character_id = 2;
  up.depth = 1;
  b.records = {up};
  swf::PlaceObject button;
  button.depth = 1;
  button.character_id = 5;
  swf::PlaceObject holder;
  holder.depth = 1;
  holder.character_id = 6;
  holder.name = "holder";
  auto tags = {square_font(1), tag(field_def("BA", "v")), tag(b),
               sprite(6, {tag(button), show_frame()}), tag(holder),
               script(trace_of(member("holder", "v")) + "stop"), show_frame()};
  EXPECT_EQ(traced("button_field.swf", tags, 1), "BA\n");
}

// A variable whose value converts by a script that throws ends that script only; one whose
// conversion reads the field again (and so converts again, without end) overflows the
// recursion budget, which stops the movie's scripts as any runaway recursion does.
TEST(TextFields, AVariableThatCannotBeShownIsContained) {
  auto movie_with = [](const std::string& to_string) {
    const std::string make = "push \"v\", 0, \"Object\"\nnewObject\nsetVariable\n"
                             "push \"v\"\ngetVariable\npush \"toString\"\nfunction ()\n" +
                             to_string + "\nend\nsetMember\n";
    return std::vector<swf::Tag>{square_font(1), tag(field_def("AB", "v")), place_field("tf"),
                                 script(make + trace_of(member("tf", "text"))), show_frame(),
                                 script("push \"next\"\ntrace\nstop"), show_frame()};
  };
  EXPECT_EQ(traced("variable_throws.swf", movie_with("push \"no\"\nthrow"), 2),
            "Warning: Uncaught exception, no\nnext\n");
  EXPECT_EQ(traced("variable_recurses.swf",
                   movie_with("push \"tf\"\ngetVariable\npush \"text\"\ngetMember\nreturn"), 3),
            "");
}

// Text a script sets is what the next frame draws, redrawn into the frame the last one filled
// (only what changed is drawn again); the fourth "A" appears where there was none, on the
// background the script gave the field.
TEST(TextFields, ScriptSetTextIsDrawn) {
  auto tags = {square_font(1), tag(field_def("A")), place_field("tf"), show_frame(),
               script(set_member("tf", "text", "\"AAAA\"") + set_member("tf", "background", "true") +
                      set_member("tf", "backgroundColor", "255") + "stop"),
               show_frame()};
  swf::Movie m = movie(std::move(tags));
  Player p;
  p.load(write_file("field_redraw.swf", m));
  p.play();
  Frame out;
  p.step_frame();
  p.render(out, 100, 100);
  // Glyphs 10 px high from y = 2, every 11.7 px from x = 2: the fourth spans 37..47.
  const uint32_t before = out.at(42, 8), first = out.at(6, 8);
  p.step_frame();
  p.render(out, 100, 100);
  EXPECT_EQ(before, 0xffffffffu);
  EXPECT_EQ(first, 0xffc80000u);
  EXPECT_EQ(out.at(42, 8), 0xffc80000u);
  EXPECT_EQ(out.at(6, 8), 0xffc80000u);
  // Its background now fills its box, and only its box.
  EXPECT_EQ(out.at(80, 15), 0xff0000ffu);
  EXPECT_EQ(out.at(80, 30), 0xffffffffu);
}

// Each member converts what it is given as Flash keeps it: whole sizes (Flash 8 rounds a half
// to even, earlier players cut the fraction), colours as 32-bit numbers, names cut at 64
// characters, alignments and displays only from their words; null and undefined unset (but
// for an earlier movie's alignment).
TEST(TextFormat, MembersKeepWhatFlashKeeps) {
  struct Case {
    const char* member;
    const char* value;  // assembler operand
    const char* v8;
    const char* v7;
  };
  const Case cases[] = {
      {"size", "-2.5", "-2", "-2"},
      {"size", "3.5", "4", "3"},
      {"size", "-10.9", "-11", "-10"},
      {"size", "null", "null", "null"},
      {"leftMargin", "\"7.5\"", "8", "7"},
      {"leftMargin", "-3", "0", "0"},        // margins are never negative
      {"indent", "-3.5", "-4", "0"},         // before Flash 8 neither is an indent set so
      {"size", "4294967295", "-2147483648", "-2147483648"},  // what does not fit is -2^31
      {"size", "\"x\"", "-2147483648", "0"},                  // NaN too, to Flash 8 alone
      {"tabStops", "null", "null", "null"},
      {"color", "-11", "4294967285", "4294967285"},
      {"color", "undefined", "null", "null"},
      {"align", "\"CENTER\"", "center", "center"},
      {"align", "\"middle\"", "null", "null"},
      {"bold", "1", "true", "true"},
      {"font", "12", "12", "12"},
      {"display", "\"inline\"", "inline", "inline"},
      {"display", "\"sideways\"", "block", "block"},
  };
  for (const Case& c : cases) {
    const std::string s = "push \"f\", 0, \"TextFormat\"\nnewObject\nsetVariable\n" +
                          set_member("f", c.member, c.value) + trace_of(member("f", c.member));
    for (int version : {8, 7}) {
      auto tags = {script(s), show_frame()};
      EXPECT_EQ(traced("text_format.swf", tags, 1, version), std::string(version == 8 ? c.v8 : c.v7) + "\n")
          << c.member << " = " << c.value << " in SWF " << version;
    }
  }
  // The constructor's arguments in their order (font, size, color, bold, italic, underline,
  // url, target, align), the rest null; a long font name is cut.
  auto ctor = {script("push \"leading\", \"right\", \"t\", \"u\", false, true, false, 255, 14, \"" +
                      std::string(70, 'x') + "\", 9, \"TextFormat\"\nnewObject\nstore r:1\npop\n" +
                      "push r:1, \"font\"\ngetMember\npush \"length\"\ngetMember\ntrace\n" +
                      "push r:1, \"size\"\ngetMember\ntrace\npush r:1, \"color\"\ngetMember\ntrace\n" +
                      "push r:1, \"italic\"\ngetMember\ntrace\npush r:1, \"align\"\ngetMember\ntrace\n" +
                      "push r:1, \"leading\"\ngetMember\ntrace\n"),
               show_frame()};
  EXPECT_EQ(traced("text_format_ctor.swf", ctor, 1), "64\n14\n255\ntrue\nright\nnull\n");
}

// A field's format is its definition's until a script sets another (a negative indent
// stays, a negative margin is none); textColor is the colour new text takes, which a
// format set on the text leaves be; getNewTextFormat starts as the field's.
TEST(TextFields, FormatOfTheField) {
  auto fmt = [](const char* m) {
    return "push 0, \"tf\"\ngetVariable\npush \"getTextFormat\"\ncallMethod\npush \"" + std::string(m) +
           "\"\ngetMember\ntrace\n";
  };
  const std::string s =
      fmt("font") + fmt("size") + fmt("color") + fmt("align") + trace_of(member("tf", "textColor")) +
      "push \"f\", 0, \"TextFormat\"\nnewObject\nsetVariable\n" + set_member("f", "color", "255") +
      set_member("f", "size", "20") + set_member("f", "align", "\"right\"") + set_member("f", "indent", "-5") +
      set_member("f", "leftMargin", "-5") +
      "push \"f\"\ngetVariable\npush 1, \"tf\"\ngetVariable\npush \"setTextFormat\"\ncallMethod\npop\n" +
      fmt("size") + fmt("align") + fmt("indent") + fmt("leftMargin") + trace_of(member("tf", "textColor")) +
      set_member("tf", "textColor", "65280") +
      "push 0, \"tf\"\ngetVariable\npush \"getNewTextFormat\"\ncallMethod\npush \"color\"\ngetMember\ntrace\n";
  auto tags = {square_font(1), tag(field_def("AB")), place_field("tf"), script(s), show_frame()};
  EXPECT_EQ(traced("field_format.swf", tags, 1), "Squares\n10\n13107200\nleft\n13107200\n20\nright\n-5\n0\n13107200\n65280\n");
}

// Formats apply to ranges of the text: getTextFormat gives null for what a range's characters
// differ in, htmlText writes each run, and new text set as a whole takes the new text format.
TEST(TextFields, FormatsOfRangesOfTheText) {
  auto range_member = [](const std::string& args, const char* m) {
    return "push " + args + ", \"tf\"\ngetVariable\npush \"getTextFormat\"\ncallMethod\npush \"" + m +
           "\"\ngetMember\ntrace\n";
  };
  const std::string s =
      set_member("tf", "text", "\"ABC\"") + "push \"f\", 0, \"TextFormat\"\nnewObject\nsetVariable\n" +
      set_member("f", "bold", "true") + set_member("f", "color", "255") +
      "push \"f\"\ngetVariable\npush 2, 1, 3, \"tf\"\ngetVariable\npush \"setTextFormat\"\ncallMethod\npop\n" +
      range_member("3, 0, 2", "bold") + range_member("1, 1", "bold") + range_member("1, 1", "color") +
      range_member("2, 1", "bold") + range_member("0", "size") + set_member("tf", "html", "true") +
      trace_of(member("tf", "htmlText")) +
      // Text put in place of some keeps the formats around it.
      "push \"xy\", 3, 2, 3, \"tf\"\ngetVariable\npush \"replaceText\"\ncallMethod\npop\n" +
      trace_of(member("tf", "text")) + range_member("1, 1", "bold") + range_member("0, 1", "color") +
      range_member("2, 1", "bold") +
      set_member("tf", "text", "\"XY\"") + range_member("2, 0, 2", "bold");
  auto tags = {square_font(1), tag(field_def("AB")), place_field("tf"), script(s), show_frame()};
  EXPECT_EQ(traced("field_ranges.swf", tags, 1),
            "null\ntrue\n255\nfalse\n10\n"
            "<P ALIGN=\"LEFT\"><FONT FACE=\"Squares\" SIZE=\"10\" COLOR=\"#C80000\" LETTERSPACING=\"0\" "
            "KERNING=\"0\">A<FONT COLOR=\"#0000FF\"><B>B</B></FONT>C</FONT></P>\n"
            "ABxy\ntrue\n13107200\nfalse\nfalse\n");
}

// Ranges count UTF-16 units as scripts do: a character past U+FFFF is two of them, and a
// range that ends inside one takes it whole.
TEST(TextFields, RangesCountUtf16Units) {
  auto range_member = [](const std::string& args, const char* m) {
    return "push " + args + ", \"tf\"\ngetVariable\npush \"getTextFormat\"\ncallMethod\npush \"" + m +
           "\"\ngetMember\ntrace\n";
  };
  const std::string s =
      set_member("tf", "text", "\"A\xF0\x9F\x98\x80" "B\"") + trace_of(member("tf", "length")) +
      "push \"f\", 0, \"TextFormat\"\nnewObject\nsetVariable\n" + set_member("f", "bold", "true") +
      "push \"f\"\ngetVariable\npush 2, 1, 3, \"tf\"\ngetVariable\npush \"setTextFormat\"\ncallMethod\npop\n" +
      range_member("3, 1, 2", "bold") + range_member("4, 3, 2", "bold") + range_member("1, 0, 2", "bold") +
      "push \"x\", 3, 1, 3, \"tf\"\ngetVariable\npush \"replaceText\"\ncallMethod\npop\n" +
      trace_of(member("tf", "text")) + trace_of(member("tf", "length"));
  auto tags = {square_font(1), tag(field_def("")), place_field("tf"), script(s), show_frame()};
  EXPECT_EQ(traced("field_utf16_ranges.swf", tags, 1), "4\ntrue\nfalse\nfalse\nAxB\n3\n");
}

// A field sizing itself to text a script sets: the text takes the format new text is given
// (here 20 px, not the field's 10), the spaces ending a line count in textWidth and in the
// box, both measuring the glyphs as drawn (whole twips each: 468 of 468.75), textWidth in
// whole pixels cut; the leading between lines counts, and a single line's own (here 2 px);
// no text is no line at all.
TEST(TextFields, AutoSizedFieldMeasuresTheNewFormatAndItsEndingSpaces) {
  swf::DefineFont f;
  f.id = 1;
  f.version = 2;
  f.name = "Spaced";
  f.has_layout = true;
  f.ascent = 1024;
  for (uint16_t code : {uint16_t('A'), uint16_t(' ')}) {
    swf::Glyph g;
    g.code = code;
    g.advance = 1200;
    f.glyphs.push_back(g);
  }
  const std::string format = "push \"f\", 0, \"TextFormat\"\nnewObject\nsetVariable\n" + set_member("f", "size", "20") +
                             set_member("f", "leading", "2") +
                             "push \"f\"\ngetVariable\npush 1, \"tf\"\ngetVariable\npush \"setNewTextFormat\"\ncallMethod\npop\n" +
                             set_member("tf", "autoSize", "\"left\"");
  struct Case {
    const char* text;
    const char* expected;  // textWidth, textHeight, _width, _height
  } cases[] = {
      {"A ", "46\n22\n50.8\n26\n"},
      {" A", "46\n22\n50.8\n26\n"},
      {"A\rA", "23\n42\n27.4\n46\n"},
      {"", "0\n0\n4\n4\n"},
  };
  for (const Case& c : cases) {
    const std::string s = format + set_member("tf", "text", "\"" + std::string(c.text) + "\"") +
                          trace_of(member("tf", "textWidth")) + trace_of(member("tf", "textHeight")) +
                          trace_of(member("tf", "_width")) + trace_of(member("tf", "_height"));
    auto tags = {tag(f), tag(field_def("AB")), place_field("tf"), script(s), show_frame()};
    EXPECT_EQ(traced("field_autosize.swf", tags, 1), c.expected) << '"' << c.text << '"';
  }
}

// A field's rendering settings start as its CSMTextSettings tag gives them and take only the
// values Flash knows; an HTML field's format has what all its text has (here kerning), the
// format new text takes only the definition's; turning html off keeps the HTML text until
// the text changes (written run by run: AB kerns); no text is an empty htmlText.
TEST(TextFields, RenderSettingsAndTheFormatsOfHtmlText) {
  swf::Tag settings;
  settings.code = uint16_t(swf::TagCode::CsmTextSettings);
  // Field 2: advanced, subpixel (01 010 000), thickness 0, sharpness -100.
  settings.body = swf::RawTag{{2, 0, 0x50, 0, 0, 0, 0, 0, 0, 0xc8, 0xc2, 0}};
  swf::DefineEditText def = field_def("<p><font kerning=\"1\">AB</font></p>");
  def.html = true;
  auto fmt = [](const char* method, const char* m) {
    return "push 0, \"tf\"\ngetVariable\npush \"" + std::string(method) + "\"\ncallMethod\npush \"" +
           std::string(m) + "\"\ngetMember\ntrace\n";
  };
  const std::string s =
      trace_of(member("tf", "antiAliasType")) + trace_of(member("tf", "gridFitType")) +
      trace_of(member("tf", "sharpness")) + set_member("tf", "antiAliasType", "\"bogus\"") +
      set_member("tf", "gridFitType", "\"none\"") + set_member("tf", "sharpness", "\"x\"") +
      trace_of(member("tf", "antiAliasType")) + trace_of(member("tf", "gridFitType")) +
      trace_of(member("tf", "sharpness")) + fmt("getTextFormat", "kerning") + fmt("getNewTextFormat", "kerning") +
      set_member("tf", "html", "false") + trace_of(member("tf", "htmlText")) + set_member("tf", "text", "\"C\"") +
      trace_of(member("tf", "htmlText")) +
      // An HTML field with no text has no paragraph to show.
      set_member("tf", "html", "true") + set_member("tf", "htmlText", "\"<b></b>\"") +
      trace_of(member("tf", "htmlText"));
  auto tags = {square_font(1), tag(def), settings, place_field("tf"), script(s), show_frame()};
  EXPECT_EQ(traced("field_settings.swf", tags, 1),
            "advanced\nsubpixel\n-100\nadvanced\nnone\nNaN\ntrue\nfalse\n"
            "<P ALIGN=\"LEFT\"><FONT FACE=\"Squares\" SIZE=\"10\" COLOR=\"#C80000\" LETTERSPACING=\"0\" "
            "KERNING=\"1\">AB</FONT></P>\nC\n\n");
  // A field with no settings of its own.
  auto plain = {square_font(1), tag(field_def("AB")), place_field("tf"),
                script(trace_of(member("tf", "antiAliasType")) + trace_of(member("tf", "gridFitType"))), show_frame()};
  EXPECT_EQ(traced("field_no_settings.swf", plain, 1), "normal\npixel\n");
}

// HTML text gives its paragraphs their alignment: an HTML field placed empty is left
// aligned (the format its new text takes says so); before Flash 8 HTML text without <p align> is left aligned whatever the field's
// own alignment, from Flash 8 on it keeps the field's.
TEST(TextFields, HtmlParagraphsAlignmentBySwfVersion) {
  struct Case {
    bool html_definition;
    std::optional<std::string> initial_text;
    const char* script_html;  // set as htmlText after html = true, when given
    const char* v7;
    const char* v8;
  } cases[] = {
      {true, std::nullopt, nullptr, "left", "left"},
      {true, "AB", nullptr, "left", "center"},
      {true, "<p align=\"right\">AB</p>", nullptr, "right", "right"},
      {false, "AB", nullptr, "center", "center"},
      {false, "AB", "<font size=\"12\">A<br>B</font>", "left", "center"},
      {false, "AB", "<p align=\"justify\">A</p>", "justify", "justify"},
      // One paragraph, the field not being multiline: the first character's.
      {false, "AB", "<p align=\"right\">A</p><p>B</p>", "right", "right"},
  };
  for (const Case& c : cases) {
    swf::DefineEditText def = field_def("");
    def.initial_text = c.initial_text;
    def.html = c.html_definition;
    def.layout = swf::EditTextLayout{};
    def.layout->align = swf::TextAlign::Center;
    std::string s;
    if (c.script_html) {
      std::string html;
      for (char ch : std::string(c.script_html)) html += ch == '"' ? std::string("\\\"") : std::string(1, ch);
      s = set_member("tf", "html", "true") + set_member("tf", "htmlText", "\"" + html + "\"");
    }
    const char* method = c.initial_text ? "getTextFormat" : "getNewTextFormat";
    s += "push 0, \"tf\"\ngetVariable\npush \"" + std::string(method) + "\"\ncallMethod\npush \"align\"\ngetMember\ntrace\n";
    for (int version : {7, 8}) {
      auto tags = {square_font(1), tag(def), place_field("tf"), script(s), show_frame()};
      EXPECT_EQ(traced("html_align.swf", tags, 1, version), std::string(version == 7 ? c.v7 : c.v8) + "\n")
          << c.initial_text.value_or("(none)") << " " << (c.script_html ? c.script_html : "") << " SWF " << version;
    }
  }
}

// A static text of font 1 on two lines: "AB" then "BA".
swf::Tag two_line_text() {
  swf::DefineText t;
  t.id = 3;
  t.bounds = {Twips(0), Twips(2000), Twips(0), Twips(1000)};
  swf::TextRecord first;
  first.font_id = 1;
  first.height = 200;
  first.y_offset = Twips(200);
  first.glyphs = {{0, 240}, {1, 240}};
  swf::TextRecord second;
  second.y_offset = Twips(500);
  second.glyphs = {{1, 240}, {0, 240}};
  t.records = {first, second};
  return tag(t);
}

// Before Flash 6 a snapshot's methods are names for-in lists and nothing more.
TEST(TextSnapshot, MethodsAreOnlyNamesBeforeFlash6) {
  const std::string s =
      "push \"o\", 0, \"TextSnapshot\"\nnewObject\ndefineLocal\n"
      "push \"n\", 0\ndefineLocal\npush \"o\"\ngetVariable\nenumerate2\nnext:\nstore r:0\npush null\nequals2\n"
      "if done\npush \"n\", \"n\"\ngetVariable\nincrement\nsetVariable\njump next\ndone:\n" +
      trace_of("push \"n\"\ngetVariable") + trace_of(member("o", "getCount") + "typeOf");
  for (int version : {5, 6}) {
    auto tags = {script(s), show_frame()};
    EXPECT_EQ(traced("snapshot_v5.swf", tags, 1, version), version == 5 ? "9\nundefined\n" : "9\nfunction\n");
  }
}

TEST(TextSnapshot, ReadsTheStaticTextOfItsClip) {
  auto call = [](const std::string& args, int count, const char* method) {
    return "push " + args + (args.empty() ? "" : ", ") + std::to_string(count) +
           ", \"ts\"\ngetVariable\npush \"" + method + "\"\ncallMethod\ntrace\n";
  };
  swf::PlaceObject p;
  p.depth = 1;
  p.character_id = 3;
  const std::string s =
      "push \"ts\", 0, \"_root\"\ngetVariable\npush \"getTextSnapshot\"\ncallMethod\nsetVariable\n" +
      call("", 0, "getCount") + call("4, 0", 2, "getText") + call("true, 4, 1", 3, "getText") +
      call("1, 100", 2, "getText") + call("5", 1, "getText") + call("true, \"BA\", 0", 3, "findText") +
      call("false, \"ab\", 0", 3, "findText") + call("true, \"ab\", 0", 3, "findText") +
      // Made of anything but one clip, a snapshot answers nothing.
      "push \"ts\", 0, \"TextSnapshot\"\nnewObject\nsetVariable\n" + call("", 0, "getCount");
  auto tags = {square_font(1), two_line_text(), tag(p), script(s), show_frame()};
  EXPECT_EQ(traced("snapshot.swf", tags, 1), "4\nABBA\nB\nBA\nA\nundefined\n2\n0\n-1\nundefined\n");
}

}  // namespace
}  // namespace vantorel::player
