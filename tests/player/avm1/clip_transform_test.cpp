// A clip's transform as scripts read and write it: the scale and rotation a script set read
// back as set (the matrix keeps them in 16.16), and what an empty clip's bounds read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/player/avm1/movie_trace.h"
#include "tests/player/stage/fixtures.h"

namespace vantorel::player {
namespace {

using namespace stage::fixtures;

swf::Tag script(const std::string& source) { return testing::script_tag(source); }

const std::string kMakeEmpty = "push 1, \"e\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n";

// trace(e.getBounds(space).xMin), space given by its actions (none: no argument).
std::string traced_x_min(const std::string& space) {
  std::string args = space.empty() ? "push 0" : space + "\npush 1";
  return args + "\npush \"e\"\ngetVariable\npush \"getBounds\"\ncallMethod\npush \"xMin\"\ngetMember\ntrace\n";
}

// c.prop = value (the actions that push it), and trace(c.prop).
std::string set(const char* prop, const std::string& value) {
  return std::string("push \"e\"\ngetVariable\npush \"") + prop + "\"\n" + value + "\nsetMember\n";
}
std::string get(const char* prop) {
  return std::string("push \"e\"\ngetVariable\npush \"") + prop + "\"\ngetMember\ntrace\n";
}
// e.method(args...), the arguments given last to first.
std::string call(const char* method, const std::string& reversed_args, int count) {
  std::string push = reversed_args.empty() ? "push " : "push " + reversed_args + ", ";
  return push + std::to_string(count) + ", \"e\"\ngetVariable\npush \"" + method + "\"\ncallMethod\npop\n";
}
const std::string kDrawSquare = call("beginFill", "255", 1) + call("moveTo", "0, 0", 2) + call("lineTo", "0, 10", 2) +
                                call("lineTo", "10, 10", 2) + call("lineTo", "10, 0", 2) + call("lineTo", "0, 0", 2) +
                                call("endFill", "", 0);
const std::string kNaN = "push 0, 0\ndivide";
const std::string kInfinity = "push 1, 0\ndivide";

TEST(ClipTransformValues, ReadBackAsScriptsSetThem) {
  struct Case {
    const char* what;
    std::string actions;
    const char* trace;
  } cases[] = {
      {"a scale 16.16 cannot hold", set("_xscale", "push 0") + set("_xscale", "push 2") + get("_xscale"), "2\n"},
      {"a negative scale keeps its sign and the rotation",
       set("_xscale", "push -50") + get("_xscale") + get("_rotation") + get("_yscale"), "-50\n0\n100\n"},
      {"a scale of 0 keeps the rotation",
       set("_rotation", "push 30") + set("_xscale", "push 0") + set("_yscale", "push 0") + get("_rotation") +
           set("_xscale", "push 100") + get("_rotation"),
       "30\n30\n"},
      {"a rotation is kept within -180 and 180", set("_rotation", "push 190") + get("_rotation") +
                                                      set("_rotation", "push -350") + get("_rotation"),
       "-170\n10\n"},
      {"an endless scale is kept, an endless turn is none",
       set("_yscale", kInfinity) + get("_yscale") + set("_rotation", kInfinity) + get("_rotation"), "Infinity\nNaN\n"},
      {"a turned clip's scale survives a new rotation",
       set("_xscale", "push 150") + set("_rotation", "push 45") + set("_rotation", "push 0") + get("_xscale"),
       "150\n"},
      {"sized while it draws nothing, a clip has no scale left until sized again",
       set("_width", "push 100") + kDrawSquare + get("_width") + set("_width", "push 50") + get("_width") +
           get("_height"),
       "0\n50\n0\n"},
      {"a drawing scaled to nothing takes the scale that gives it the size",
       kDrawSquare + set("_yscale", "push 0") + set("_height", "push 30") + get("_height") + get("_yscale"),
       "30\n300\n"},
      {"_visible takes a number; what is none leaves it",
       set("_visible", "push \"abc\"") + get("_visible") + set("_visible", "push \"0\"") + get("_visible") +
           set("_visible", "push undefined") + get("_visible") + set("_visible", kNaN) + get("_visible"),
       "true\nfalse\nfalse\nfalse\n"},
      {"_highquality and _quality are one setting",
       set("_highquality", "push 7") + get("_quality") + set("_quality", "push \"low\"") + get("_highquality") +
           set("_quality", "push \"fastest\"") + get("_quality") + set("_highquality", "push -3") + get("_quality"),
       "BEST\n0\nLOW\nHIGH\n"},
      {"_soundbuftime in whole seconds", get("_soundbuftime") + set("_soundbuftime", "push 2.7") +
                                            get("_soundbuftime") + set("_soundbuftime", kInfinity) +
                                            get("_soundbuftime"),
       "5\n2\n-2147483648\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::traced_movie("transform_values.swf", {script(kMakeEmpty + c.actions), show_frame()}, 1, 7),
              c.trace)
        << c.what;
  }
}

TEST(ClipHitTest, BoxesAreOnTheStageAndPointsInTheRootsSpace) {
  // The root turned 45 degrees: e's square stands on a corner, its box on the stage wider
  // than the square. (-2.12, 4.95) in the root is (-5, 2) on the stage: in that box, off the
  // square.
  auto hit = [](const char* x, const char* y, const char* shape) {
    return std::string("push ") + shape + ", " + y + ", " + x +
           ", 3, \"e\"\ngetVariable\npush \"hitTest\"\ncallMethod\ntrace\n";
  };
  const std::string actions = kMakeEmpty + kDrawSquare +
                              "push \"_root\"\ngetVariable\npush \"_rotation\", 45\nsetMember\n" +
                              hit("-2.12", "4.95", "false") + hit("-2.12", "4.95", "true") + hit("5", "5", "true") +
                              hit("-9", "4.95", "false");
  EXPECT_EQ(testing::traced_movie("hit_test.swf", {script(actions), show_frame()}, 1, 8), "true\nfalse\ntrue\nfalse\n");
}

swf::Tag named(uint16_t depth, const char* name, int x) {
  swf::PlaceObject p;
  p.version = 2;
  p.depth = depth;
  p.character_id = 2;
  p.matrix = at(x, 0);
  p.name = name;
  return tag(p);
}

// The timeline moves the object at depth to x, a quarter opaque.
swf::Tag moved(uint16_t depth, int x) {
  swf::PlaceObject p;
  p.depth = depth;
  p.move = true;
  p.matrix = at(x, 0);
  swf::ColorTransform quarter;
  quarter.mult_a = Fixed8(64);
  p.color_transform = quarter;
  return tag(p);
}

TEST(ScriptTransformedClips, KeepWhatTheScriptSetWhenTheTimelineMovesThem) {
  // s is moved by a script, then by the timeline's next frame; t only by the timeline.
  std::vector<swf::Tag> tags = {
      sprite(2, {show_frame()}), named(1, "s", 10), named(2, "t", 10),
      script("push \"s\"\ngetVariable\npush \"_x\", 50\nsetMember\n"
             "push \"s\"\ngetVariable\npush \"_alpha\", 50\nsetMember\n"),
      show_frame(), moved(1, 70), moved(2, 70),
      script("push \"s\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\n"
             "push \"s\"\ngetVariable\npush \"_alpha\"\ngetMember\ntrace\n"
             "push \"t\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\n"
             "push \"t\"\ngetVariable\npush \"_alpha\"\ngetMember\ntrace\nstop"),
      show_frame()};
  EXPECT_EQ(testing::traced_movie("script_transformed.swf", tags, 3, 8), "50\n50\n70\n25\n");
}

TEST(EmptyClipBounds, LargestTwipValueRoundedOnceSwf8CodeMeasures) {
  // SWF 7 code reads 0x7FFFFFF twips; in a SWF 8 movie the value taken to another space has
  // been through a float.
  const std::string actions = kMakeEmpty + traced_x_min("") + traced_x_min("push \"_root\"\ngetVariable") +
                              traced_x_min("push \"e\"\ngetVariable");
  EXPECT_EQ(testing::traced_movie("empty_bounds_7.swf", {script(actions), show_frame()}, 1, 7),
            "6710886.35\n6710886.35\n6710886.35\n");
  EXPECT_EQ(testing::traced_movie("empty_bounds_8.swf", {script(actions), show_frame()}, 1, 8),
            "6710886.35\n6710886.4\n6710886.35\n");
}

}  // namespace
}  // namespace vantorel::player
