// The corpus runner's reading of test.toml: the TOML subset and the case fields drawn from it.

#include <gtest/gtest.h>

#include "tools/corpus/image_compare.h"
#include "tools/corpus/test_case.h"
#include "tools/corpus/toml.h"

namespace vantorel::corpus {
namespace {

// Failures are recorded with EXPECT because gtest's ASSERT macros need a function returning void.
// After one, the caller gets a default TestCase and its own checks still run.
TestCase read(const std::string& text) {
  auto doc = parse_toml(text);
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().message);
  if (!doc) return {};
  auto tc = read_test_case(*doc);
  EXPECT_TRUE(tc) << (tc ? "" : tc.error().message);
  return tc ? *tc : TestCase{};
}

TEST(Toml, ValuesOfEveryKind) {
  auto doc = parse_toml(R"(# comment
a = 1_000   # trailing comment
b = -2.5e1
c = true
d = "x\"y\u00e9"
e = 'C:\raw'
f = [1, 2,
     3, ]  # spans lines
g = { width = 200, height = 100, scale_factor = 1.0 }
h.i."j k" = "dotted"
m = {
    x = 1, # spans lines
    y = [2],
}
[t."quoted.name"]
x = 0x10
[[arr.items]]
n = 1
[[arr.items]]
n = 2
)");
  ASSERT_TRUE(doc) << doc.error().message;
  const TomlValue& r = *doc;
  // The underscore only groups digits, so 1_000 reads as 1000.
  EXPECT_EQ(*r.find("a")->integer(), 1000);
  double b = 0;
  ASSERT_TRUE(r.find("b")->number(b));
  EXPECT_DOUBLE_EQ(b, -25.0);
  EXPECT_TRUE(*r.find("c")->boolean());
  EXPECT_EQ(*r.find("d")->string(), "x\"y\xc3\xa9");
  // Single quotes make a literal string: the backslash stays and \r is not taken as an escape.
  EXPECT_EQ(*r.find("e")->string(), "C:\\raw");
  // The comma before the closing bracket adds no fourth element, and the line break inside the
  // array is allowed.
  EXPECT_EQ(r.find("f")->array()->size(), 3u);
  EXPECT_EQ(*r.find("g")->find("height")->integer(), 100);
  // A dotted key builds one nested table per part, and a quoted part is a single key even with a
  // space in it.
  EXPECT_EQ(*r.find("h")->find("i")->find("j k")->string(), "dotted");
  EXPECT_EQ(*r.find("m")->find("x")->integer(), 1);
  EXPECT_EQ(r.find("m")->find("y")->array()->size(), 1u);
  // The dot inside the quotes does not split the name, so the table t holds one key,
  // "quoted.name". 0x10 is 16.
  EXPECT_EQ(*r.find("t")->find("quoted.name")->find("x")->integer(), 16);
  auto* items = r.find("arr")->find("items")->array();
  ASSERT_EQ(items->size(), 2u);
  // Each [[arr.items]] header appends a new table, so the second n does not clash with the first.
  EXPECT_EQ(*(*items)[1].find("n")->integer(), 2);
}

TEST(Toml, MalformedDocumentsAreErrorsWithALine) {
  const char* cases[] = {
      "a = \"open\n",      // unterminated string
      "a = [1, 2\n",       // unterminated array
      "a = \n",            // missing value
      "a = 1 b = 2\n",     // two values on a line
      "[t\n",              // unterminated table name
      "a = 1\n[a]\n",      // table over a value
      "x = 12abc\n",       // not a number
      "s = \"\\q\"\n",     // unknown escape
  };
  for (const char* text : cases) {
    auto doc = parse_toml(text);
    // Stopping here matters, since the next line reads the error, which exists only if parsing
    // failed.
    ASSERT_FALSE(doc) << text;
    EXPECT_NE(doc.error().message.find("line "), std::string::npos) << text;
  }
  // Deep nesting is refused rather than recursing without end.
  EXPECT_FALSE(parse_toml("a = " + std::string(10000, '[')));
}

TEST(TestCaseFields, FramesQualityAndComparisons) {
  TestCase tc = read(R"(
num_frames = 7
known_failure = true
[image_comparisons.output]
tolerance = 2
max_outliers = 30
[player_options]
with_renderer = { optional = false, quality = "low" }
viewport_dimensions = { width = 200, height = 150, scale_factor = 1 }
)");
  EXPECT_EQ(tc.num_frames, 7);
  EXPECT_TRUE(tc.known_failure);
  // The file says "low" in small letters, while the field holds the capitalised form.
  EXPECT_EQ(tc.quality, "Low");
  EXPECT_EQ(tc.viewport_width, 200);
  EXPECT_EQ(tc.viewport_height, 150);
  ASSERT_EQ(tc.images.size(), 1u);
  EXPECT_EQ(tc.images[0].name, "output");
  EXPECT_FALSE(tc.images[0].trigger);
  // A tolerance written straight into the comparison's table, without a checks list, makes a
  // single check.
  ASSERT_EQ(tc.images[0].checks.size(), 1u);
  EXPECT_EQ(tc.images[0].checks[0].tolerance, 2);
  EXPECT_EQ(tc.images[0].checks[0].max_outliers, 30);
  EXPECT_TRUE(tc.unsupported.empty());
}

// A case's own fonts: files inside its folder only, and the families standing for the
// generic names.
TEST(TestCaseFields, FontsOfTheCase) {
  TestCase tc = read(R"(
[default_fonts]
sans = ["Noto Sans", "Other"]
fantasy = ["Ignored"]
[fonts.noto]
family = "Noto Sans"
path = "NotoSans.ttf"
[fonts.outside]
family = "Outside"
path = "../elsewhere.ttf"
[fonts.absolute]
path = "/etc/font.ttf"
)");
  // Both refused paths lead out of the case's folder, one by climbing with "..", the other by
  // being absolute.
  EXPECT_EQ(tc.font_files, (std::vector<std::string>{"NotoSans.ttf"}));
  // A refused font loses its family too, so "Outside" is not listed.
  EXPECT_EQ(tc.font_families, (std::vector<std::string>{"Noto Sans"}));
  // Only sans is kept, under the player's name "_sans"; fantasy is dropped without an error.
  // "Other" stays in the list although no font file supplies it.
  ASSERT_EQ(tc.default_fonts.size(), 1u);
  EXPECT_EQ(tc.default_fonts["_sans"], (std::vector<std::string>{"Noto Sans", "Other"}));
}

TEST(TestCaseFields, TriggersAndSeveralChecks) {
  TestCase tc = read(R"(
num_ticks = 3
image_comparisons."output.01".trigger = 1
[image_comparisons."output.02"]
trigger = 2
[[image_comparisons.final.checks]]
tolerance = 0
max_outliers = 400
[[image_comparisons.final.checks]]
tolerance = 64
)");
  // num_ticks fills the same field as num_frames.
  EXPECT_EQ(tc.num_frames, 3);
  // Nothing in this text sets a quality, so this is the default.
  EXPECT_EQ(tc.quality, "High");
  ASSERT_EQ(tc.images.size(), 3u);  // sorted by name
  // The quoted names keep their dots, so "output.01" is one comparison, whether written as a
  // dotted key or as a table header. "final" comes first although it is last in the text.
  EXPECT_EQ(tc.images[0].name, "final");
  EXPECT_FALSE(tc.images[0].trigger);
  ASSERT_EQ(tc.images[0].checks.size(), 2u);
  EXPECT_EQ(tc.images[0].checks[1].tolerance, 64);
  // The second check leaves out max_outliers, which then allows none.
  EXPECT_EQ(tc.images[0].checks[1].max_outliers, 0);
  EXPECT_EQ(tc.images[1].trigger, 1);
  EXPECT_EQ(tc.images[2].trigger, 2);
}

TEST(TestCaseFields, AudioAssertionsNameTheirFramesAndBounds) {
  TestCase tc = read(
      "num_frames = 5\n[player_options]\nwith_audio = true\n"
      "[audio_assertions.sound]\nframes = [3, 4]\nmin_max_amplitude = 0.6\n"
      "[audio_assertions.silence]\nframes = [1]\nmax_amplitude = 0.0\n");
  ASSERT_EQ(tc.audio.size(), 2u);
  // The order of the assertions is not relied on: the entry named "sound" is looked for, and the
  // other one is taken as silence.
  const AudioAssertion* sound = tc.audio[0].name == "sound" ? &tc.audio[0] : &tc.audio[1];
  const AudioAssertion* silence = sound == &tc.audio[0] ? &tc.audio[1] : &tc.audio[0];
  EXPECT_EQ(sound->frames, (std::vector<int>{3, 4}));
  EXPECT_EQ(sound->min_max_amplitude, 0.6);
  EXPECT_FALSE(sound->max_amplitude);
  EXPECT_EQ(silence->frames, (std::vector<int>{1}));
  // The bound is optional, so this also tells a bound of 0.0 from a missing one; an empty optional
  // would not equal 0.0.
  EXPECT_EQ(silence->max_amplitude, 0.0);
  EXPECT_TRUE(tc.unsupported.empty());
}

TEST(TestCaseFields, WhatTheRunnerCannotInterpretIsNamed) {
  // An empty reason means the case can be run. Subtests pass only where a filter is understood and
  // holds on Linux: one for macOS alone, one that changes the output path and version without a
  // filter, and one testing the architecture are all reported.
  struct Case {
    const char* toml;
    const char* reason;
  } cases[] = {
      {"num_frames = 1\n[subtests.default]\nfilter = 'x'\n", "subtests"},
      // The subtest whose filter holds on Linux is the case as it runs here.
      {"num_frames = 1\n[subtests.default]\nfilter = 'not(os = \"macos\")'\n[subtests.macos]\nfilter = 'os = \"macos\"'\n", ""},
      {"num_frames = 1\n[subtests.mac]\nfilter = 'os = \"macos\"'\n", "subtests"},
      {"num_frames = 1\n[subtests.fp9]\noutput_path = 'output.fp9.txt'\nplayer_options.version = 9\n", "subtests"},
      {"num_frames = 1\n[subtests.odd]\nfilter = 'not(arch = \"x86\")'\n", "subtests"},
      {"num_frames = 1\n[[compilers]]\ntype = 'x'\n", ""},  // its test.swf is what was made
      {"num_frames = 1\noutput_path = 'x.txt'\n", "output file other than output.txt"},
      {"num_frames = 1\n[player_options]\nwith_audio = true\n", ""},
      {"num_frames = 1\n[player_options]\nwith_video = true\n", ""},
      {"num_frames = 1\nlog_fetch = true\n", "needs network loading"},
      {"num_frames = 1\n[player_options]\nwith_audio = false\n", ""},
  };
  // read also checks that each text parses and gives a test case, so being unsupported is a reason
  // stored in the case and not an error.
  for (const auto& c : cases) EXPECT_EQ(read(c.toml).unsupported, c.reason) << c.toml;
}

TEST(TestCaseFields, OutOfRangeValuesAreErrors) {
  const char* cases[] = {
      "num_frames = -1\n",
      "num_frames = 'ten'\n",
      "[image_comparisons.output]\ntolerance = 300\n",
      "[image_comparisons.output]\ntrigger = 'fs_command'\n",
      "[image_comparisons.output]\nchecks = 3\n",
      "[player_options]\nviewport_dimensions = { width = 0, height = 10 }\n",
  };
  for (const char* text : cases) {
    auto doc = parse_toml(text);
    // The text must be valid TOML, so that the refusal below comes from read_test_case and not
    // from the parser. The texts without num_frames fail for their own bad value, as leaving that
    // field out is accepted in the fonts test above.
    ASSERT_TRUE(doc) << text;
    EXPECT_FALSE(read_test_case(*doc)) << text;
  }
}

tools::RgbaImage image(int w, int h, std::vector<uint8_t> rgba) { return {w, h, std::move(rgba)}; }

TEST(ImageCompare, CountsChannelValuesBeyondTolerance) {
  auto expected = image(2, 1, {10, 20, 30, 255, 0, 0, 0, 255});
  auto actual = image(2, 1, {12, 20, 25, 255, 0, 9, 0, 255});
  // Channels are counted, not pixels. The differences are 2, 5 and 9, so tolerance 0 counts three,
  // tolerance 2 counts two, and tolerance 9 none: a difference equal to the tolerance is accepted.
  EXPECT_EQ(count_outliers(actual, expected, 0), 3);
  EXPECT_EQ(count_outliers(actual, expected, 2), 2);
  EXPECT_EQ(count_outliers(actual, expected, 9), 0);
  // Each pair is a tolerance and the outliers it allows. Two channels differ by more than 2, so a
  // limit of two passes and a limit of one does not.
  EXPECT_EQ(compare_images(actual, expected, {{2, 2}}), "");
  EXPECT_NE(compare_images(actual, expected, {{2, 1}}), "");
  // Every check must hold, not just one.
  EXPECT_NE(compare_images(actual, expected, {{9, 0}, {0, 2}}), "");
  // Both images hold eight bytes and tolerance 255 forgives any value, so only the swapped width
  // and height can cause this failure.
  EXPECT_NE(compare_images(image(1, 2, std::vector<uint8_t>(8)), expected, {{255, 0}}), "");
}

TEST(ImageCompare, FramesAreUnpremultiplied) {
  player::Frame f;
  f.resize(2, 1);
  // Red 64 at alpha 128 is 64 * 255 / 128 = 127.5, rounded to 128. The clear pixel has no alpha to
  // divide by and must come out as zeros.
  f.pixels = {0x80400000u, 0x00000000u};  // half-transparent red at half intensity, then clear
  auto rgba = tools::to_rgba(f);
  EXPECT_EQ(rgba.rgba, (std::vector<uint8_t>{128, 0, 0, 128, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace vantorel::corpus
