// flash.display.BitmapData's pixel operations, with results that follow by hand: colours
// stored premultiplied and read back rounded as Flash rounds them, copies and fills clipped
// to both bitmaps, and bitmap memory that stays flat when a movie makes bitmaps in a loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "player/avm1/limits.h"
#include "tests/player/avm1/script_fixture.h"

namespace vantorel::player::avm1 {
namespace {

class BitmapData : public ::testing::Test {
 protected:
  testing::OneClipStage stage;
  Vm vm{8, &stage};

  Value ctor() {
    Value flash = vm.get(vm.global, "flash");
    return vm.get_member(vm.get_member(flash, "display"), "BitmapData");
  }
  Value make(std::vector<Value> args) { return vm.construct(ctor(), args); }
  Value call(const Value& self, const char* method, std::vector<Value> args = {}) {
    return vm.call(vm.get_member(self, method), self, args);
  }
  // Any object with the fields serves as a Rectangle or a Point.
  Value rect(int x, int y, int w, int h) {
    Object* o = vm.new_object();
    vm.set(o, "x", Value(x));
    vm.set(o, "y", Value(y));
    vm.set(o, "width", Value(w));
    vm.set(o, "height", Value(h));
    return Value(o);
  }
  Value point(int x, int y) {
    Object* o = vm.new_object();
    vm.set(o, "x", Value(x));
    vm.set(o, "y", Value(y));
    return Value(o);
  }
  uint32_t pixel32(const Value& b, int x, int y) {
    return uint32_t(int64_t(vm.to_number(call(b, "getPixel32", {x, y}))));
  }
  // One row of a bitmap as hex words.
  std::string row(const Value& b, int y, int w) {
    std::string out;
    char buf[16];
    for (int x = 0; x < w; ++x) {
      snprintf(buf, sizeof buf, "%s%08x", x ? " " : "", pixel32(b, x, y));
      out += buf;
    }
    return out;
  }
};

TEST_F(BitmapData, TranslucentColoursReadBackAsFlashRoundsThem) {
  struct Case {
    bool transparent;
    uint32_t set;
    uint32_t read;
  } cases[] = {
      {true, 0xaabbccdd, 0xaabbccdc},  // 221 * 170 / 255 = 147.3 -> 147; 147 * 255 / 170 = 220.5 -> 220
      {true, 0x12345678, 0x12395571},  // few alpha steps: the colour moves a lot
      {true, 0x98765432, 0x98755432},
      {true, 0x00ffffff, 0x00000000},  // no alpha keeps no colour
      {true, 0xffabcdef, 0xffabcdef},
      {false, 0x12345678, 0xff345678},  // an opaque bitmap drops the alpha
  };
  for (const Case& c : cases) {
    Value b = make({3, 3, Value::boolean(c.transparent), 0});
    call(b, "setPixel32", {1, 1, double(c.set)});
    EXPECT_EQ(pixel32(b, 1, 1), c.read) << std::hex << c.set;
    // getPixel is the colour alone.
    EXPECT_EQ(uint32_t(vm.to_number(call(b, "getPixel", {1, 1}))), c.read & 0xffffff) << std::hex << c.set;
  }
}

TEST_F(BitmapData, SizeCapsFollowTheSwfVersion) {
  struct Case {
    int version, w, h;
    bool made;
  } cases[] = {
      {8, 2880, 2880, true}, {8, 2881, 1, false}, {9, 1, 2881, false}, {8, 0, 5, false},
      {8, -3, 5, false},     {10, 8191, 1, true}, {10, 8192, 1, false}, {10, 4095, 4096, true},
      {10, 4096, 4096, false},  // past 16,777,215 pixels
  };
  for (const Case& c : cases) {
    Vm v(c.version, &stage);
    Value bd = v.get_member(v.get_member(v.get(v.global, "flash"), "display"), "BitmapData");
    const Value args[] = {Value(c.w), Value(c.h)};
    EXPECT_EQ(v.construct(bd, args).is_object(), c.made) << c.version << ": " << c.w << " x " << c.h;
  }
  // Before SWF 8 there is no BitmapData.
  Vm old(7, &stage);
  EXPECT_TRUE(old.get(old.global, "flash").is_undefined());
}

TEST_F(BitmapData, FillRectIsClippedToTheBitmap) {
  Value b = make({4, 2, Value::boolean(true), 0});
  EXPECT_EQ(vm.to_number(call(b, "fillRect", {rect(-2, 1, 4, 9), double(0xff00ff00u)})), 0);
  EXPECT_EQ(row(b, 0, 4), "00000000 00000000 00000000 00000000");
  EXPECT_EQ(row(b, 1, 4), "ff00ff00 ff00ff00 00000000 00000000");
  // A rectangle without all four fields, or a disposed bitmap, does nothing and gives -1.
  Object* partial = vm.new_object();
  vm.set(partial, "x", Value(0));
  EXPECT_EQ(vm.to_number(call(b, "fillRect", {Value(partial), 0})), -1);
  call(b, "dispose");
  EXPECT_EQ(vm.to_number(call(b, "fillRect", {rect(0, 0, 1, 1), 0})), -1);
  EXPECT_EQ(vm.to_number(vm.get_member(b, "width")), -1);
}

TEST_F(BitmapData, CopyPixelsWithAndWithoutMergingAlpha) {
  // Source: a half-transparent red pixel and an opaque blue one.
  Value src = make({2, 1, Value::boolean(true), 0});
  call(src, "setPixel32", {0, 0, double(0x80ff0000u)});
  call(src, "setPixel32", {1, 0, double(0xff0000ffu)});
  struct Case {
    bool transparent_dest;
    bool merge;
    const char* row;
  } cases[] = {
      // Replaced as they are.
      {true, false, "ffffffff 80ff0000 ff0000ff"},
      // Source over white: 0x80 of red over white is (255, 127, 127) opaque.
      {true, true, "ffffffff ffff7f7f ff0000ff"},
      // An opaque bitmap always takes the source over what it has.
      {false, false, "ffffffff ffff7f7f ff0000ff"},
  };
  for (const Case& c : cases) {
    Value dst = make({3, 1, Value::boolean(c.transparent_dest), double(0xffffffffu)});
    call(dst, "copyPixels", {src, rect(0, 0, 2, 1), point(1, 0), Value::null(), Value::null(), Value::boolean(c.merge)});
    EXPECT_EQ(row(dst, 0, 3), c.row) << c.transparent_dest << c.merge;
  }
  // A source rectangle reaching off the source's left edge moves the copy right.
  Value dst = make({3, 1, Value::boolean(true), 0});
  call(dst, "copyPixels", {src, rect(-1, 0, 3, 1), point(0, 0)});
  EXPECT_EQ(row(dst, 0, 3), "00000000 80ff0000 ff0000ff");
  // An alpha bitmap scales the source's alpha by its own.
  Value alpha = make({2, 1, Value::boolean(true), double(0x80000000u)});
  Value masked = make({2, 1, Value::boolean(true), 0});
  call(masked, "copyPixels", {src, rect(0, 0, 2, 1), point(0, 0), alpha, point(0, 0)});
  EXPECT_EQ(row(masked, 0, 2), "40ff0000 800000ff");
}

TEST_F(BitmapData, PixelOperations) {
  Value b = make({3, 1, Value::boolean(true), double(0xff102030u)});
  call(b, "setPixel32", {2, 0, double(0xffff0000u)});
  // colorTransform: red halved, blue plus 16, within the rectangle only.
  Object* ct = vm.new_object();
  vm.set(ct, "redMultiplier", Value(0.5));
  vm.set(ct, "blueOffset", Value(16));
  call(b, "colorTransform", {rect(1, 0, 2, 1), Value(ct)});
  EXPECT_EQ(row(b, 0, 3), "ff102030 ff082040 ff7f0010");
  // threshold counts and paints the pixels passing the masked test.
  EXPECT_EQ(vm.to_number(call(b, "threshold", {b, rect(0, 0, 3, 1), point(0, 0), "<=", double(0x00100000u),
                                                double(0xff000000u), double(0x00ff0000u)})),
            2);
  EXPECT_EQ(row(b, 0, 3), "ff000000 ff000000 ff7f0010");
  // floodFill takes the 4-connected pixels of one colour.
  call(b, "floodFill", {0, 0, double(0xffffffffu)});
  EXPECT_EQ(row(b, 0, 3), "ffffffff ffffffff ff7f0010");
  // getColorBoundsRect: where the colour is, and where it is not.
  Value r = call(b, "getColorBoundsRect", {double(0xffffffffu), double(0xffffffffu)});
  EXPECT_EQ(vm.to_number(vm.get_member(r, "width")), 2);
  r = call(b, "getColorBoundsRect", {double(0xffffffffu), double(0xffffffffu), Value::boolean(false)});
  EXPECT_EQ(vm.to_number(vm.get_member(r, "x")), 2);
  // scroll moves the pixels and leaves the uncovered ones as they were.
  call(b, "scroll", {1, 0});
  EXPECT_EQ(row(b, 0, 3), "ffffffff ffffffff ffffffff");
  // compare: sizes first, then a bitmap of the differences, 0 when alike.
  Value other = call(b, "clone");
  EXPECT_EQ(vm.to_number(call(b, "compare", {other})), 0);
  EXPECT_EQ(vm.to_number(call(b, "compare", {make({2, 1})})), -3);
  call(other, "setPixel32", {0, 0, double(0xfff0ffffu)});
  Value diff = call(b, "compare", {other});
  EXPECT_EQ(pixel32(diff, 0, 0), 0xff0f0000u);
  EXPECT_EQ(pixel32(diff, 1, 0), 0u);
}

TEST_F(BitmapData, NoiseFollowsFlashsGenerator) {
  // The first values of seed 1 are 0xa7, 0xf1, 0xd9, 0x2a, 0x82, 0xc8: red, green and blue of
  // each pixel in turn, row by row.
  Value b = make({2, 1, Value::boolean(false)});
  call(b, "noise", {1});
  EXPECT_EQ(row(b, 0, 2), "ffa7f1d9 ff2a82c8");
  // A seed not above 0 is 1 - seed: -1 is 2.
  Value c = make({2, 1, Value::boolean(false)});
  call(c, "noise", {-1});
  Value d = make({2, 1, Value::boolean(false)});
  call(d, "noise", {2});
  EXPECT_EQ(row(c, 0, 2), row(d, 0, 2));
  // Grey takes one value a pixel; a high below low gives low.
  call(b, "noise", {1, 0, 255, 7, Value::boolean(true)});
  EXPECT_EQ(row(b, 0, 2), "ffa7a7a7 fff1f1f1");
  call(b, "noise", {1, 10, 2});
  EXPECT_EQ(row(b, 0, 2), "ff0a0a0a ff0a0a0a");
  // Alpha comes after blue, and noise rounds its premultiplied colours as Flash does: seed
  // 128's fifth grey pixel, 0xd6 at alpha 0xf7, reads back as 0xd5.
  Value t = make({5, 1, Value::boolean(true)});
  call(t, "noise", {128, 0, 255, 15, Value::boolean(true)});
  EXPECT_EQ(pixel32(t, 0, 0), 0x907f7f7fu);
  EXPECT_EQ(pixel32(t, 4, 0), 0xf7d5d5d5u);
}

TEST_F(BitmapData, ColorBoundsCompareAsTransparencyHasIt) {
  // Both filled with 0xaabbccdd: stored 0xffbbccdd when opaque.
  Value transparent = make({3, 3, Value::boolean(true), double(0xaabbccddu)});
  Value opaque = make({3, 3, Value::boolean(false), double(0xaabbccddu)});
  struct Case {
    uint32_t mask, color;
    bool find;
    int transparent_width, opaque_width;
  } cases[] = {
      {0, 0xff0000, true, 3, 0},                 // opaque: the colour's own bits still count
      {0, 221, false, 0, 3},
      {255, 221, true, 0, 3},                    // 0xdd is the opaque blue
      {0xff000000u, 0xaa000000u, true, 3, 3},    // opaque: alpha is left out
      {0xffffff, 0xff0000, false, 3, 3},
  };
  for (const Case& c : cases) {
    for (bool is_transparent : {true, false}) {
      Value r = call(is_transparent ? transparent : opaque, "getColorBoundsRect",
                     {double(c.mask), double(c.color), Value::boolean(c.find)});
      EXPECT_EQ(vm.to_number(vm.get_member(r, "width")), is_transparent ? c.transparent_width : c.opaque_width)
          << std::hex << c.mask << " " << c.color << " " << c.find << (is_transparent ? " transparent" : " opaque");
    }
  }
}

TEST_F(BitmapData, MergeTakesTheSourcesAlphaWholeWithoutAMultiplier) {
  // Alpha only (no colour to round): the source at 0x80, this bitmap at 0xff.
  struct Case {
    std::vector<Value> alpha;  // the seventh argument, when given
    uint32_t expected;
  } cases[] = {
      {{}, 0x80000000u},            // six arguments: all of the source's alpha
      {{Value()}, 0xff000000u},     // undefined is 0: none of it
      {{Value(-5)}, 0xff000000u},   // below 0 too
      {{Value(128)}, 0xbf000000u},  // half of each
      {{Value(300)}, 0x80000000u},  // at most all
  };
  for (const Case& c : cases) {
    Value dst = make({1, 1, Value::boolean(true), double(0xff000000u)});
    Value src = make({1, 1, Value::boolean(true), double(0x80000000u)});
    std::vector<Value> args = {src, rect(0, 0, 1, 1), point(0, 0), 0, 0, 0};
    args.insert(args.end(), c.alpha.begin(), c.alpha.end());
    call(dst, "merge", args);
    EXPECT_EQ(pixel32(dst, 0, 0), c.expected) << (c.alpha.empty() ? "none" : vm.to_string(c.alpha[0]));
  }
  // Five arguments do nothing.
  Value dst = make({1, 1, Value::boolean(true), double(0xff000000u)});
  call(dst, "merge", {make({1, 1, Value::boolean(true), 0.0}), rect(0, 0, 1, 1), point(0, 0), 0, 0});
  EXPECT_EQ(pixel32(dst, 0, 0), 0xff000000u);
}

TEST_F(BitmapData, PaletteMapTakesAnyObjectAsATable) {
  std::vector<Value> identity;
  for (int i = 0; i < 256; ++i) identity.push_back(Value(i));
  Value table(vm.new_array(identity));
  struct Case {
    const char* name;
    std::vector<Value> tables;  // red, green, blue, alpha as given
    uint32_t expected;
  } cases[] = {
      // The red entry is added as it stands (into blue here); green and blue pass through.
      {"red only", {table}, 0xff003468u},
      {"an object of no entries", {Value(vm.new_object())}, 0xff003456u},
      {"null passes through", {Value::null(), table}, 0xff120056u + 0x34u},
  };
  for (const Case& c : cases) {
    Value b = make({1, 1, Value::boolean(false), double(0xff123456u)});
    std::vector<Value> args = {b, rect(0, 0, 1, 1), point(0, 0)};
    args.insert(args.end(), c.tables.begin(), c.tables.end());
    call(b, "paletteMap", args);
    EXPECT_EQ(pixel32(b, 0, 0), c.expected) << c.name;
  }
}

TEST_F(BitmapData, HitTestAgainstABitmapWithoutASecondPointWantsARealPoint) {
  Value b = make({2, 2, Value::boolean(true), double(0xff000000u)});
  Value geom = vm.get_member(vm.get(vm.global, "flash"), "geom");
  const std::vector<Value> origin = {0, 0};
  Value real = vm.construct(vm.get_member(geom, "Point"), origin);
  EXPECT_EQ(vm.to_string(call(b, "hitTest", {point(0, 0), 0, b})), "-2");
  EXPECT_EQ(vm.to_string(call(b, "hitTest", {real, 0, b})), "true");
  EXPECT_EQ(vm.to_string(call(b, "hitTest", {point(0, 0), 0, b, point(1, 1)})), "true");
  EXPECT_EQ(vm.to_string(call(b, "hitTest", {real, 0, b, Value::null()})), "-4");
}

TEST_F(BitmapData, BitmapsMadeInALoopRunInFlatMemory) {
  const size_t one = 1000 * 1000 * 4;
  for (int frame = 0; frame < 40; ++frame) {
    vm.begin_frame();
    make({1000, 1000});  // dropped at once
    vm.collect_if_due();
    EXPECT_LE(vm.outside->live, limits::kCollectOutsideBytes + one) << "frame " << frame;
  }
  vm.collect();
  EXPECT_EQ(vm.outside->live, 0u);
  // dispose gives the pixels back at once.
  Value kept = make({100, 100});
  EXPECT_EQ(vm.outside->live, 100u * 100 * 4);
  call(kept, "dispose");
  EXPECT_EQ(vm.outside->live, 0u);
  // Holding more than the cap at once ends the script instead.
  vm.charge_outside(limits::kMaxOutsideBytes - 10);
  EXPECT_THROW(make({2, 2}), ScriptAbort);
  EXPECT_EQ(vm.outside->live, limits::kMaxOutsideBytes - 10);
}

TEST(BitmapDataBudget, WholeBitmapOperationsCountAgainstTheTimeBudget) {
  // new flash.display.BitmapData(2880, 2880), then noise() on it for ever, tracing each round.
  const std::string source = R"(
    push 2880, 2880, 2
    push "flash"
    getVariable
    push "display"
    getMember
    push "BitmapData"
    newMethod
    store r:1
    pop
  again:
    push 1, 1, r:1, "noise"
    callMethod
    pop
    push "round"
    trace
    jump again
  )";
  testing::ScriptRun run = testing::run_script(source, 8, std::chrono::milliseconds(200));
  ASSERT_EQ(run.notes.size(), 1u);
  EXPECT_NE(run.notes[0].find("time"), std::string::npos) << run.notes[0];
  // Each round costs what millions of actions would: the clock stops the loop within a few
  // dozen rounds, where counting its seven actions alone would first look after 585.
  const auto rounds = std::count(run.trace.begin(), run.trace.end(), '\n');
  EXPECT_LT(rounds, 300);
}

}  // namespace
}  // namespace vantorel::player::avm1
