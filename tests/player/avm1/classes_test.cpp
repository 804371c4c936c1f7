// Date on a fixed clock in a zone with summer time, flash.geom's arithmetic, and the inert
// classes reaching nothing outside the player.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "player/avm1/clock.h"
#include "player/avm1/geom_host.h"
#include "tests/player/avm1/script_fixture.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player::avm1 {
namespace {

// 2001-02-03 04:05:06 UTC. The zone is an hour ahead of UTC, two in the summer of 2001
// (from 25 March 01:00 UTC to 28 October 01:00 UTC).
constexpr double kNow = 981173106000.0;
constexpr double kSummerStarts = 985482000000.0;
constexpr double kSummerEnds = 1004230800000.0;

class SummerClock final : public ScriptClock {
 public:
  double now() override { return kNow; }
  double zone_offset(double t) override { return t >= kSummerStarts && t < kSummerEnds ? 120 : 60; }
};

class ClockStage final : public testing::OneClipStage {
 public:
  ScriptClock* clock() override { return &clock_; }

 private:
  SummerClock clock_;
};

// The root clip scaled by 2 and moved to (10, 20) on the stage, drawing (0, 0)-(10, 5) in its
// own space.
class PlacedRoot final : public GeomHost {
 public:
  std::optional<ClipMatrix> matrix(ClipId) override { return m; }
  void set_matrix(ClipId, const ClipMatrix& to) override { m = to; }
  std::optional<ClipMatrix> concatenated_matrix(ClipId) override { return m; }
  std::optional<PixelBox> pixel_bounds(ClipId) override { return PixelBox{10, 20, 30, 30}; }
  std::optional<PixelBox> own_bounds(ClipId) override { return PixelBox{0, 0, 10, 5}; }
  std::vector<ClipFilter> filters(ClipId) override { return placed; }
  void set_filters(ClipId, const std::vector<ClipFilter>& list) override { placed = list; }
  ClipMatrix m{2, 0, 0, 2, 10, 20};
  std::vector<ClipFilter> placed;
};

template <typename Stage = ClockStage>
std::string run_on(const std::string& source, int version = 8) {
  auto bytes = swfwriter::assemble_actions(source);
  if (!bytes) {
    ADD_FAILURE() << bytes.error().message << "\n" << source;
    return "";
  }
  Stage stage;
  Vm vm(version, &stage);
  std::string trace;
  vm.on_trace = [&](const std::string& line) { trace += line + "\n"; };
  vm.begin_frame();
  vm.run_script(1, *bytes);
  return trace;
}

std::string run(const std::string& source, int version = 8) { return run_on(source, version); }

// The assembler text that pushes a call's arguments (last first) and then their count; an
// argument "$name" is that variable, any other a literal.
std::string args(const std::vector<std::string>& list) {
  std::string out;
  for (size_t i = list.size(); i-- > 0;) {
    const std::string& a = list[i];
    out += a[0] == '$' ? "push \"" + a.substr(1) + "\"\ngetVariable\n" : "push " + a + "\n";
  }
  return out + "push " + std::to_string(list.size()) + "\n";
}

// var = new Ctor(list...), Ctor a global or a flash package's class ("geom.Point").
std::string make(const std::string& var, const std::string& ctor, const std::vector<std::string>& list) {
  std::string out = "push \"" + var + "\"\n" + args(list);
  if (size_t dot = ctor.find('.'); dot != std::string::npos) {
    out += "push \"flash\"\ngetVariable\npush \"" + ctor.substr(0, dot) + "\"\ngetMember\npush \"" +
           ctor.substr(dot + 1) + "\"\nnewMethod\n";
  } else {
    out += "push \"" + ctor + "\"\nnewObject\n";
  }
  return out + "setVariable\n";
}

// trace(var.method(list...)); var may be "Date" or another global.
std::string show(const std::string& var, const std::string& method, const std::vector<std::string>& list = {}) {
  return args(list) + "push \"" + var + "\"\ngetVariable\npush \"" + method + "\"\ncallMethod\ntrace\n";
}

struct Case {
  const char* name;
  std::string source;
  const char* trace;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(run(c.source), c.trace) << c.name;
}

TEST(DateClass, LocalAndUtcOnTheHostClock) {
  run_cases({
      {"now, in winter", make("d", "Date", {}) + show("d", "toString") + show("d", "getTimezoneOffset"),
       "Sat Feb 3 05:05:06 GMT+0100 2001\n-60\n"},
      {"Date() is the text of now", "push 0, \"Date\"\ncallFunction\ntrace\n", "Sat Feb 3 05:05:06 GMT+0100 2001\n"},
      {"the local fields", make("d", "Date", {"2001", "6", "4", "13", "14", "15", "16"}) + show("d", "getFullYear") +
                               show("d", "getMonth") + show("d", "getDate") + show("d", "getDay") +
                               show("d", "getHours") + show("d", "getUTCHours") + show("d", "getMilliseconds"),
       "2001\n6\n4\n3\n13\n11\n16\n"},
      {"the last millisecond of winter and the first of summer",
       make("a", "Date", {"985481999999"}) + show("a", "toString") + make("b", "Date", {"985482000000"}) +
           show("b", "toString") + show("b", "getTimezoneOffset"),
       "Sun Mar 25 01:59:59 GMT+0100 2001\nSun Mar 25 03:00:00 GMT+0200 2001\n-120\n"},
      {"a local time in summer is read with summer's offset",
       make("d", "Date", {"2001", "5", "1", "12"}) + show("d", "getTime") + show("d", "getHours"),
       "991389600000\n12\n"},
      {"before 1970", make("d", "Date", {"1969", "11", "31", "23", "59", "59"}) + show("d", "getTime") +
                          make("e", "Date", {"-1"}) + show("e", "getUTCFullYear") + show("e", "getUTCMilliseconds") +
                          show("e", "getUTCDay"),
       "-3601000\n1969\n999\n3\n"},
      {"far before 1970", make("d", "Date", {"1600", "1", "29"}) + show("d", "getDate") + show("d", "getDay"),
       "29\n2\n"},
      {"two-digit years are 1900s", make("d", "Date", {"99", "0"}) + show("d", "getFullYear") + show("d", "getYear"),
       "1999\n99\n"},
      {"Date.UTC", show("Date", "UTC", {"2000", "0", "1"}) + show("Date", "UTC", {"1969", "11", "31", "23"}),
       "946684800000\n-3600000\n"},
      {"setters roll over and return the time",
       make("d", "Date", {"2001", "0", "31"}) + show("d", "setMonth", {"1"}) + show("d", "getDate") +
           show("d", "setHours", {"25"}) + show("d", "getDate") + show("d", "setUTCFullYear", {"2004", "1", "29"}) +
           show("d", "getUTCDate"),
       "983574000000\n3\n983664000000\n4\n1078012800000\n29\n"},
      {"no number is no date", make("d", "Date", {"\"x\""}) + show("d", "toString") + show("d", "getHours") +
                                   show("d", "setFullYear", {"2000"}) + make("e", "Date", {"0"}) +
                                   show("e", "setSeconds") + show("e", "getTime"),
       "Invalid Date\nNaN\nNaN\nNaN\nNaN\n"},
      // Flash takes setMinutes' missing field through an integer: the smallest one.
      {"setMinutes of nothing", make("e", "Date", {"0"}) + show("e", "setMinutes") + show("e", "getUTCFullYear"),
       "-128849018880000\n-2114\n"},
      {"setters keep to the range, setTime to whole milliseconds",
       make("d", "Date", {"0"}) + show("d", "setTime", {"5.5"}) + show("d", "setTime", {"8640000000000001"}) +
           make("e", "Date", {"8.64e15"}) + show("e", "setMilliseconds", {"1"}),
       "5\nNaN\nNaN\n"},
      {"a date added to a string is its text", make("d", "Date", {"0"}) + "push \"at \"\npush \"d\"\ngetVariable\nadd2\ntrace\n",
       "at Thu Jan 1 01:00:00 GMT+0100 1970\n"},
  });
}

std::string member(const std::string& var, const std::string& name) {
  return "push \"" + var + "\"\ngetVariable\npush \"" + name + "\"\ngetMember\ntrace\n";
}

TEST(GeomClasses, Arithmetic) {
  run_cases({
      {"point", make("p", "geom.Point", {"3", "4"}) + make("q", "geom.Point", {"1", "-1"}) + member("p", "length") +
                    show("p", "add", {"$q"}) + show("p", "subtract", {"$q"}) + show("p", "equals", {"$q"}) +
                    "push \"P\"\npush \"flash\"\ngetVariable\npush \"geom\"\ngetMember\npush \"Point\"\n"
                    "getMember\nsetVariable\n" +
                    show("P", "distance", {"$p", "$q"}) + show("P", "interpolate", {"$p", "$q", "0.25"}) +
                    show("p", "normalize", {"10"}) + show("p", "toString"),
       "5\n(x=4, y=3)\n(x=2, y=5)\nfalse\n5.3851648071345\n(x=1.5, y=0.25)\nundefined\n(x=6, y=8)\n"},
      {"rectangle", make("r", "geom.Rectangle", {"0", "0", "10", "20"}) +
                        make("s", "geom.Rectangle", {"5", "15", "10", "10"}) + show("r", "union", {"$s"}) +
                        show("r", "intersection", {"$s"}) + show("r", "intersects", {"$s"}) +
                        show("r", "containsRectangle", {"$s"}) + show("r", "contains", {"10", "5"}) +
                        show("r", "inflate", {"1", "2"}) + show("r", "toString") + member("r", "bottomRight"),
       "(x=0, y=0, w=15, h=25)\n(x=5, y=15, w=5, h=5)\ntrue\nfalse\nfalse\nundefined\n(x=-1, y=-2, w=12, h=24)\n"
       "(x=11, y=22)\n"},
      {"matrix", make("m", "geom.Matrix", {"2", "0", "0", "3", "10", "20"}) + make("p", "geom.Point", {"1", "1"}) +
                     show("m", "transformPoint", {"$p"}) + show("m", "deltaTransformPoint", {"$p"}) +
                     "push \"n\", 0\npush \"m\"\ngetVariable\npush \"clone\"\ncallMethod\nsetVariable\n" +
                     show("n", "invert") + show("n", "toString") + show("m", "concat", {"$n"}) + show("m", "toString") +
                     show("m", "translate", {"1", "2"}) + show("m", "scale", {"2", "1"}) + show("m", "toString"),
       "(x=12, y=23)\n(x=2, y=3)\nundefined\n(a=0.5, b=0, c=0, d=0.333333333333333, tx=-5, ty=-6.66666666666667)\n"
       "undefined\n(a=1, b=0, c=0, d=1, tx=0, ty=0)\nundefined\nundefined\n(a=2, b=0, c=0, d=1, tx=2, ty=2)\n"},
      {"colour transform", make("c", "geom.ColorTransform", {"0.5", "1", "1", "1", "10", "0", "0", "0"}) +
                               make("d", "geom.ColorTransform", {"2", "1", "1", "1", "4", "0", "0", "0"}) +
                               show("c", "concat", {"$d"}) + member("c", "redMultiplier") + member("c", "redOffset") +
                               "push \"c\"\ngetVariable\npush \"rgb\", 1193046\nsetMember\n" + member("c", "rgb") +
                               member("c", "greenOffset") + member("c", "greenMultiplier"),
       "undefined\n1\n12\n1193046\n52\n0\n"},
  });
}

std::string assign(const std::string& var, const std::string& name, const std::string& literal) {
  return "push \"" + var + "\"\ngetVariable\npush \"" + name + "\", " + literal + "\nsetMember\n";
}

// Settings are kept as Flash keeps them (angles in radians, a new filter's 45 degrees a rounded
// number of them), clones are independent, and a constructor run again on a filter changes nothing.
TEST(FilterClasses, SettingsAndCopies) {
  run_cases({
      {"defaults", make("f", "filters.BevelFilter", {}) + member("f", "distance") + member("f", "highlightColor") +
                       member("f", "type") + member("f", "quality"),
       "4\n16777215\ninner\n1\n"},
      {"kept as Flash keeps them",
       make("f", "filters.BevelFilter", {}) + assign("f", "angle", "361") + member("f", "angle") +
           assign("f", "highlightAlpha", "0.5") + member("f", "highlightAlpha") +
           assign("f", "shadowColor", "-305419896") + member("f", "shadowColor") + assign("f", "quality", "100") +
           member("f", "quality") + assign("f", "blurX", "-1") + member("f", "blurX") +
           assign("f", "type", "\"INNER\"") + member("f", "type"),
       "1\n0.498039215686275\n13347208\n15\n0\nfull\n"},
      {"a new filter's angle", make("f", "filters.DropShadowFilter", {}) + member("f", "angle"), "44.9999999772279\n"},
      // Anything with a length is a matrix (a string's entries are NaN); the sides grow it with zeros.
      {"a convolution matrix",
       make("f", "filters.ConvolutionFilter", {}) + assign("f", "matrix", "\"ASD\"") + member("f", "matrix") +
           assign("f", "matrixX", "2.5") + assign("f", "matrixY", "2") + member("f", "matrix") +
           assign("f", "matrixX", "100") + member("f", "matrixX") + assign("f", "matrix", "1234") + member("f", "matrix"),
       "NaN,NaN,NaN\nNaN,NaN,NaN,0\n15\n0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"},
      // The colours set how many entries show; alphas not given are opaque, shorter ratios cut
      // the rest, and hidden alphas come back when more colours show them.
      {"gradient lists",
       make("f", "filters.GradientGlowFilter", {}) + assign("f", "colors", "\"AB\"") + member("f", "alphas") +
           assign("f", "alphas", "\"X\"") + member("f", "alphas") + assign("f", "ratios", "\"Z\"") +
           member("f", "colors") + assign("f", "colors", "\"ABC\"") + member("f", "alphas") +
           assign("f", "ratios", "null") + member("f", "ratios"),
       "0,0\n0,1\n0\n0,1,0\n0,0,0\n"},
      {"a displacement map", make("f", "filters.DisplacementMapFilter", {}) + assign("f", "mode", "\"clamp\"") +
                                 assign("f", "mode", "\"Color\"") + member("f", "mode") +
                                 assign("f", "scaleX", "70000") + member("f", "scaleX") + assign("f", "mapBitmap", "45") +
                                 member("f", "mapBitmap"),
       "wrap\n65535\nundefined\n"},
      {"a clone is another filter", make("f", "filters.BlurFilter", {"2", "3", "1"}) +
                                        "push \"g\", 0\npush \"f\"\ngetVariable\npush \"clone\"\ncallMethod\nsetVariable\n" +
                                        assign("g", "blurX", "9") + member("f", "blurX") + member("g", "blurX") +
                                        member("g", "quality"),
       "2\n9\n1\n"},
      {"a colour matrix is copied in and out",
       make("f", "filters.ColorMatrixFilter", {}) + member("f", "matrix") + assign("f", "matrix", "null") +
           member("f", "matrix"),
       "1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0\n1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0\n"},
      {"built twice", make("f", "filters.BlurFilter", {"5"}) +
                          "push 7, 1\npush \"f\"\ngetVariable\npush \"flash\"\ngetVariable\npush \"filters\"\n"
                          "getMember\npush \"BlurFilter\"\ngetMember\npush \"call\"\ncallMethod\npop\n" +
                          member("f", "blurX"),
       "5\n"},
  });
}

class GeomStage final : public testing::OneClipStage {
 public:
  GeomHost* geom() override { return &placed; }
  PlacedRoot placed;
};

TEST(ClipGeometry, PointsAndBoundsThroughTheClipsMatrix) {
  std::string root = "push \"r\", \"_root\"\ngetVariable\nsetVariable\n";
  std::string point = "push \"p\", \"x\", 3, \"y\", 4, 2\ninitObject\nsetVariable\n";
  auto on = [&](const std::string& s) { return run_on<GeomStage>(root + point + s); };
  EXPECT_EQ(on(show("r", "localToGlobal", {"$p"}) + member("p", "x") + member("p", "y") +
               show("r", "globalToLocal", {"$p"}) + member("p", "x") + member("p", "y")),
            "undefined\n16\n28\nundefined\n3\n4\n");
  EXPECT_EQ(on("push \"b\", 0\npush \"r\"\ngetVariable\npush \"getBounds\"\ncallMethod\nsetVariable\n" +
               member("b", "xMax") + member("b", "yMax") +
               "push \"c\", \"r\"\ngetVariable\npush 1\npush \"r\"\ngetVariable\npush \"getBounds\"\ncallMethod\n"
               "setVariable\n" + member("c", "xMax")),
            "10\n5\n10\n");
  // A point that is not two numbers is left alone.
  EXPECT_EQ(on("push \"q\", \"x\", 3, \"y\", null, 2\ninitObject\nsetVariable\n" + show("r", "localToGlobal", {"$q"}) +
               member("q", "x")),
            "undefined\n3\n");
}

// A clip's filters: those it was placed with as filter objects; a list a script gives goes to
// the stage as far as the stage draws it, and reads back as copies.
TEST(ClipGeometry, FiltersToAndFromTheStage) {
  std::string root = "push \"r\", \"_root\"\ngetVariable\nsetVariable\n";
  std::string filters = "push \"r\"\ngetVariable\npush \"filters\"\ngetMember\n";
  auto first = [&](const char* name) {
    return filters + "push 0\ngetMember\npush \"" + name + "\"\ngetMember\ntrace\n";
  };
  EXPECT_EQ(run_on<GeomStage>(root + filters + "push \"length\"\ngetMember\ntrace\n"), "0\n");
  std::string give = make("b", "filters.BlurFilter", {"7", "8", "2"}) + make("m", "filters.DisplacementMapFilter", {}) +
                     "push \"r\"\ngetVariable\npush \"filters\"\npush \"m\"\ngetVariable\npush \"b\"\ngetVariable\n"
                     "push 2\ninitArray\nsetMember\n" + assign("b", "blurX", "1");
  EXPECT_EQ(run_on<GeomStage>(root + give + first("blurX") + filters + "push \"length\"\ngetMember\ntrace\n"), "7\n2\n");
  struct Seen final : public testing::OneClipStage {
    GeomHost* geom() override { return &placed; }
    PlacedRoot placed;
    ~Seen() override {
      // The stage got the blur, not the displacement map it cannot draw.
      EXPECT_EQ(placed.placed.size(), 1u);
      if (!placed.placed.empty()) EXPECT_EQ(placed.placed[0].blur_y, 8);
    }
  };
  run_on<Seen>(root + give);
  struct Placed final : public testing::OneClipStage {
    Placed() {
      ClipFilter glow;
      glow.kind = ClipFilter::Kind::Glow;
      glow.color = 0xff00ff, glow.blur_x = 3;
      placed.placed = {glow};
    }
    GeomHost* geom() override { return &placed; }
    PlacedRoot placed;
  };
  EXPECT_EQ(run_on<Placed>(root + first("color") + first("blurX")), "16711935\n3\n");
}

// Math.pow as Flash computes it: NaN in is NaN out (C's pow(1, NaN) is 1), and a fractional
// power is a last bit away from the correctly rounded one, so pow(2, 0.5) is not Math.SQRT2.
TEST(MathClass, Pow) {
  std::string sqrt2 = "push \"Math\"\ngetVariable\npush \"SQRT2\"\ngetMember\n";
  EXPECT_EQ(run(show("Math", "pow", {"1", "NaN"}) + show("Math", "pow", {"1"}) + show("Math", "pow", {"true"}) +
                show("Math", "pow", {"false"}) + show("Math", "pow", {"2", "10"}) +
                show("Math", "pow", {"2", "-2"}) + args({"0.5", "2"}) + "push \"Math\"\ngetVariable\npush \"pow\"\n"
                "callMethod\n" + sqrt2 + "equals2\ntrace\n"),
            "NaN\nNaN\n1\nNaN\n1024\n0.25\nfalse\n");
}

// A SWF 6 name is any case: "color = 8" makes a timeline variable and must not replace the
// Color class, which comes back once that variable is deleted.
TEST(GlobalClasses, AnAssignmentLeavesTheClassAlone) {
  EXPECT_EQ(run("push \"color\", 8\nsetVariable\npush \"_global\"\ngetVariable\npush \"Color\"\ngetMember\ntypeOf\ntrace\n"
                "push \"color\"\ngetVariable\ntrace\npush \"color\"\ndelete2\npop\n"
                "push \"Color\"\ngetVariable\ntypeOf\ntrace\n",
                6),
            "function\n8\nfunction\n");
}

// ExternalInterface is never available; its marshalling helpers still work.
TEST(ExternalInterfaceClass, MarshallingHelpers) {
  std::string ei =
      "push \"EI\"\npush \"flash\"\ngetVariable\npush \"external\"\ngetMember\npush \"ExternalInterface\"\n"
      "getMember\nsetVariable\n";
  run_cases({
      {"unavailable", ei + member("EI", "available") + show("EI", "call", {"\"alert\""}) +
                          show("EI", "addCallback", {"\"f\"", "null", "null"}),
       "false\nnull\nfalse\n"},
      {"escapes", ei + show("EI", "_escapeXML", {"\"<a & 'b'>\""}) + show("EI", "_escapeXML", {"\"\""}) +
                      show("EI", "_unescapeXML", {"\"&lt;&amp;amp;\""}) + show("EI", "_jsQuoteString", {"\"say \\\"hi\\\"\""}),
       "&lt;a &amp; &apos;b&apos;&gt;\nnull\n<&amp;\nsay \\\"hi\\\"\n"},
      {"to XML", ei + "push \"o\", \"n\", 1.5, \"s\", \"x<\", 2\ninitObject\nsetVariable\n" +
                     show("EI", "_toXML", {"$o"}) + "push \"a\", null, true, 2\ninitArray\nsetVariable\n" +
                     show("EI", "_toXML", {"$a"}) + show("EI", "_toXML", {"undefined"}),
       "<object><property id=\"n\"><number>1.5</number></property><property id=\"s\"><string>x&lt;</string></property>"
       "</object>\n<array><property id=\"0\"><true/></property><property id=\"1\"><null/></property></array>\n"
       "<undefined/>\n"},
      {"back from XML nodes", ei + "push \"n\", \"nodeName\", \"number\", \"firstChild\", \"42\", 2\ninitObject\nsetVariable\n" +
                                  show("EI", "_toAS", {"$n"}) + "push \"b\", \"nodeName\", \"true\", 1\ninitObject\nsetVariable\n" +
                                  show("EI", "_toAS", {"$b"}) + show("EI", "_toAS", {"5"}),
       "42\ntrue\nundefined\n"},
  });
}

// Hostile values end in a result or in the frame's budgets, never in a hang.
TEST(HostileValues, FarDatesAndSelfHoldingObjects) {
  // Dates beyond where a year is within a double's precision still give their fields.
  std::string far = run(make("d", "Date", {"1e300"}) + show("d", "getFullYear") + show("d", "toString") +
                        make("e", "Date", {"-1e300"}) + show("e", "getMonth"));
  EXPECT_EQ(std::count(far.begin(), far.end(), '\n'), 3) << far;
  // An object holding itself under eight names: written out it would never end.
  std::string self = "push \"o\", 0\ninitObject\nsetVariable\n";
  for (char c = 'a'; c < 'i'; ++c) self += "push \"o\"\ngetVariable\npush \"" + std::string(1, c) + "\"\npush \"o\"\ngetVariable\nsetMember\n";
  std::string ei =
      "push \"EI\"\npush \"flash\"\ngetVariable\npush \"external\"\ngetMember\npush \"ExternalInterface\"\n"
      "getMember\nsetVariable\n";
  auto bytes = swfwriter::assemble_actions(self + ei + show("EI", "_toXML", {"$o"}) + "push \"after\"\ntrace\n");
  ASSERT_TRUE(bytes);
  ClockStage stage;
  Vm vm(8, &stage);
  vm.frame_time = std::chrono::milliseconds(500);
  std::string trace;
  std::vector<std::string> notes;
  vm.on_trace = [&](const std::string& line) { trace += line + "\n"; };
  vm.on_note = [&](const std::string& line) { notes.push_back(line); };
  vm.begin_frame();
  vm.run_script(1, *bytes);
  EXPECT_EQ(trace, "");  // the script was ended
  EXPECT_FALSE(notes.empty());
}

// What a script traces while it runs, and then what the work it left for after the frame
// traces.
std::pair<std::string, std::string> run_then_defer(const std::string& source) {
  auto bytes = swfwriter::assemble_actions(source);
  if (!bytes) {
    ADD_FAILURE() << bytes.error().message << "\n" << source;
    return {};
  }
  ClockStage stage;
  Vm vm(8, &stage);
  std::string trace;
  vm.on_trace = [&](const std::string& line) { trace += line + "\n"; };
  vm.begin_frame();
  vm.run_script(1, *bytes);
  std::string during = std::move(trace);
  trace.clear();
  vm.run_deferred();
  return {during, trace};
}

// f.NAME = function (a) { trace(WORD + a); }
std::string traces(const std::string& var, const std::string& name, const std::string& word, const std::string& what = "a") {
  return "push \"" + var + "\"\ngetVariable\npush \"" + name + "\"\nfunction (a)\npush \"" + word +
         "\"\npush \"a\"\ngetVariable\n" + (what == "a" ? "" : "push \"" + what + "\"\ngetMember\n") +
         "add2\ntrace\nend\nsetMember\n";
}

// Connections of one movie reach each other after the frame: the sender hears "status" and
// then the receiver runs the method, or hears "error" when no receiver had the name as it was
// sent or has it now. Names are taken once, "localhost:" is the domain of names without an
// underscore, and a closed connection frees its name.
TEST(LocalConnectionClass, DeliversWithinTheMovie) {
  std::string source =
      make("rx", "LocalConnection", {}) + make("other", "LocalConnection", {}) + make("tx", "LocalConnection", {}) +
      traces("rx", "test", "rx ") + traces("other", "test", "other ") +
      traces("tx", "onStatus", "status ", "level") + show("rx", "connect", {"\"ch\""}) +
      show("other", "connect", {"\"CH\""}) + show("tx", "send", {"\"localhost:ch\"", "\"test\"", "5"}) +
      show("tx", "send", {"\"nowhere\"", "\"test\""}) + show("tx", "send", {"\"ch\"", "\"connect\""}) +
      show("tx", "send", {"\"\"", "\"test\""}) + show("tx", "send", {"\"ch\"", "\"test\"", "6"}) + show("rx", "close") +
      show("other", "connect", {"\"ch\""}) + show("other", "connect", {"\"a:b\""});
  const auto [during, after] = run_then_defer(source);
  EXPECT_EQ(during, "true\nfalse\ntrue\ntrue\nfalse\nfalse\ntrue\nundefined\ntrue\nfalse\n");
  // By then rx had closed and other held the name: both "ch" messages reach other.
  EXPECT_EQ(after, "status status\nother 5\nstatus error\nstatus status\nother 6\n");
}

// LoadVars.toString encodes with whatever _global.escape is when it runs.
TEST(LoadVarsClass, EncodesWithTheEscapeOfTheMoment) {
  std::string source = make("lv", "LoadVars", {}) + assign("lv", "a", "\"&\"") +
                       "push \"old\", \"escape\"\ngetVariable\nsetVariable\n"
                       "push \"_global\"\ngetVariable\npush \"escape\"\nfunction (s)\npush \"F\"\nreturn\nend\nsetMember\n" +
                       show("lv", "toString") + "push \"_global\"\ngetVariable\npush \"escape\", \"old\"\ngetVariable\nsetMember\n" +
                       show("lv", "toString");
  EXPECT_EQ(run(source), "F=F\na=%26\n");
}

// No file dialog: browse says one opened, and its cancelling is heard after the frame's
// scripts; a bad filter list opens nothing.
TEST(InertClasses, FileDialogsAreCancelledAfterTheScripts) {
  std::string fr = "push \"FR\"\npush \"flash\"\ngetVariable\npush \"net\"\ngetMember\npush \"FileReference\"\n"
                   "getMember\nsetVariable\n" + make("f", "FR", {}) +
                   "push \"f\"\ngetVariable\npush \"onCancel\"\nfunction ()\npush \"cancelled\"\ntrace\nend\nsetMember\n" +
                   "push \"f\"\ngetVariable\npush 1\npush \"f\"\ngetVariable\npush \"addListener\"\ncallMethod\npop\n" +
                   show("f", "browse") + "push \"x\"\npush 1\npush \"f\"\ngetVariable\npush \"browse\"\ncallMethod\ntrace\n";
  const auto [during, after] = run_then_defer(fr);
  EXPECT_EQ(during, "true\nfalse\n");
  EXPECT_EQ(after, "cancelled\n");
}

// Every way out these classes have is taken; the process must open no socket and write no
// file anywhere it could (its working folder, its home).
TEST(InertClasses, ReachNothingOutside) {
  auto sockets = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      auto target = std::filesystem::read_symlink(e.path(), ec);
      if (!ec && target.string().rfind("socket:", 0) == 0) ++n;
    }
    return n;
  };
  auto home = std::filesystem::temp_directory_path() / ("vantorel-inert-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  const char* old_home = std::getenv("HOME");
  std::string kept_home = old_home ? old_home : "";
  setenv("HOME", home.c_str(), 1);
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(home);
  int before = sockets();

  std::string source =
      "push \"so\", \"/\", \"saved\", 2\npush \"SharedObject\"\ngetVariable\npush \"getLocal\"\ncallMethod\n"
      "setVariable\n" +
      member("so", "data") + show("so", "flush") + make("nc", "NetConnection", {}) +
      show("nc", "connect", {"\"http://example.org/gateway\""}) + show("nc", "call", {"\"x\""}) +
      make("xs", "XMLSocket", {}) + show("xs", "connect", {"\"localhost\"", "80"}) +
      make("lc", "LocalConnection", {}) + show("lc", "connect", {"\"channel\""}) +
      show("lc", "send", {"\"other\"", "\"method\""}) +
      make("fr", "FileReference", {}) + show("fr", "download", {"\"http://example.org/f\""}) +
      show("fr", "upload", {"\"http://example.org/u\""}) + make("pj", "PrintJob", {}) + show("pj", "start") +
      "push \"cam\", 0\npush \"Camera\"\ngetVariable\npush \"get\"\ncallMethod\nsetVariable\n" +
      member("cam", "muted");
  // FileReference is flash.net's: give it a global name for the script.
  source = "push \"FileReference\"\npush \"flash\"\ngetVariable\npush \"net\"\ngetMember\npush \"FileReference\"\n"
           "getMember\nsetVariable\n" + source;
  std::string trace = run(source);

  int after = sockets();
  bool empty = std::filesystem::is_empty(home);
  std::filesystem::current_path(cwd);
  if (old_home) setenv("HOME", kept_home.c_str(), 1);
  std::filesystem::remove_all(home);

  EXPECT_EQ(trace, "[object Object]\ntrue\nfalse\nundefined\nfalse\ntrue\ntrue\ntrue\nfalse\nfalse\ntrue\n");
  EXPECT_EQ(after, before);
  EXPECT_TRUE(empty);
}

}  // namespace
}  // namespace vantorel::player::avm1
