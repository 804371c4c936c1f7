// The movie's filter records as the rasterizer's filters: amounts in movie pixels, the flag
// byte's meaning, a bevel's two colours in the order Flash draws them.

#include <gtest/gtest.h>

#include <vector>

#include "player/stage/filter_records.h"

namespace vantorel::player::stage {
namespace {

namespace rf = render::filters;

// Checks render_filters by handing it parsed swf records and comparing what comes back with
// rasterizer filters written out by hand. One test converts each record in a list of its own and
// compares type and fields together; the other converts a mixed list and looks only at the type in
// each position. The helper here fills the flag fields in the order inner, knockout, composite, on
// top, so the bare booleans at its calls are read in that order.
swf::FilterFlags flags(bool inner, bool knockout, bool composite, bool on_top, uint8_t passes) {
  swf::FilterFlags f;
  f.inner = inner, f.knockout = knockout, f.composite_source = composite, f.on_top = on_top;
  f.passes = passes;
  return f;
}

// Fields a wanted filter does not set stay at the rasterizer's defaults, so a case passes only if
// the converted record yields those same values.
TEST(FilterRecords, EachRecordBecomesTheFilterItDraws) {
  const swf::Rgba red{255, 0, 0, 200}, blue{0, 0, 255, 255};
  // Both sides hold the general filter type, so one table can mix every kind of record.
  struct Case {
    const char* what;
    swf::Filter record;
    rf::Filter want;
  };
  swf::DropShadowFilter shadow;
  shadow.color = red;
  // The fractions used here, such as 4.5, 0.5 and 1.5, are exact in binary, so fixed point keeps
  // them and the comparison needs no tolerance.
  shadow.blur_x = Fixed16::from_double(4.5);
  shadow.blur_y = Fixed16::from_double(2);
  shadow.angle = Fixed16::from_double(0.5);
  shadow.distance = Fixed16::from_double(6);
  shadow.strength = Fixed8::from_double(1.5);
  shadow.flags = flags(true, false, false, false, 3);
  rf::ShadowFilter want_shadow;
  want_shadow.color = {255, 0, 0, 200};
  want_shadow.blur = {4.5, 2, 3};
  want_shadow.angle = 0.5;
  want_shadow.distance = 6;
  want_shadow.strength = 1.5f;
  want_shadow.inner = true;
  want_shadow.hide_image = true;  // composite source off

  swf::GlowFilter glow;
  glow.color = blue;
  glow.blur_x = glow.blur_y = Fixed16::from_double(8);
  glow.strength = Fixed8::one();
  glow.flags = flags(false, true, true, false, 1);
  // Angle and distance are left unset: the glow record gives neither, and the result must equal a
  // shadow with the default ones.
  rf::ShadowFilter want_glow;  // a shadow going nowhere
  want_glow.color = {0, 0, 255, 255};
  want_glow.blur = {8, 8, 1};
  want_glow.knockout = true;

  swf::BevelFilter bevel;
  bevel.shadow_color = red;
  bevel.highlight_color = blue;
  bevel.blur_x = bevel.blur_y = Fixed16::from_double(3);
  bevel.angle = Fixed16::from_double(1);
  bevel.distance = Fixed16::from_double(2);
  bevel.strength = Fixed8::one();
  // Inner and on top are both set, to show which one decides the kind.
  bevel.flags = flags(true, false, true, true, 2);
  rf::BevelFilter want_bevel;
  want_bevel.highlight = {255, 0, 0, 200};  // stored first, drawn away from the angle
  want_bevel.shadow = {0, 0, 255, 255};
  want_bevel.blur = {3, 3, 2};
  want_bevel.angle = 1;
  want_bevel.distance = 2;
  want_bevel.kind = rf::BevelKind::Full;  // on top wins over inner

  swf::GradientFilter gradient_bevel;
  gradient_bevel.bevel = true;
  gradient_bevel.colors = {red, blue};
  gradient_bevel.ratios = {0, 255};
  gradient_bevel.strength = Fixed8::one();
  gradient_bevel.flags = flags(false, false, true, false, 1);
  rf::BevelFilter want_gradient_bevel;
  // With neither inner nor on top set, the kind is Outer.
  want_gradient_bevel.kind = rf::BevelKind::Outer;
  // Unlike the plain bevel's two colours, the stops are not swapped: red stays at ratio 0 and blue
  // at 255.
  want_gradient_bevel.gradient = rf::GradientStops{{{255, 0, 0, 200}, {0, 0, 255, 255}}, {0, 255}};

  // Only the bevel flag differs from the record above, so that flag alone must turn the result
  // from a bevel into a shadow.
  swf::GradientFilter gradient_glow = gradient_bevel;
  gradient_glow.bevel = false;
  rf::ShadowFilter want_gradient_glow;
  want_gradient_glow.gradient = want_gradient_bevel.gradient;

  swf::ConvolutionFilter convolution;
  convolution.matrix_x = 3;
  convolution.matrix_y = 1;
  convolution.divisor = 2;
  convolution.bias = -1;
  convolution.matrix = {1, 0, 1};
  convolution.default_color = red;
  convolution.clamp = false;
  rf::ConvolutionFilter want_convolution;
  want_convolution.matrix_x = 3;
  want_convolution.matrix_y = 1;
  want_convolution.divisor = 2;
  want_convolution.bias = -1;
  want_convolution.matrix = {1, 0, 1};
  want_convolution.default_color = {255, 0, 0, 200};
  want_convolution.clamp = false;

  swf::ColorMatrixFilter grey;
  for (float& v : grey.matrix) v = 0.25f;
  rf::ColorMatrixFilter want_grey;
  for (float& v : want_grey.matrix) v = 0.25f;

  const Case cases[] = {
      {"blur", swf::BlurFilter{Fixed16::from_double(2.25), Fixed16::from_double(0), 4},
       rf::BlurFilter{2.25, 0, 4}},
      {"drop shadow", shadow, want_shadow},
      {"glow", glow, want_glow},
      {"bevel", bevel, want_bevel},
      {"gradient bevel", gradient_bevel, want_gradient_bevel},
      {"gradient glow", gradient_glow, want_gradient_glow},
      {"convolution", convolution, want_convolution},
      {"colour matrix", grey, want_grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<rf::Filter> got = render_filters(std::vector<swf::Filter>{c.record});
    ASSERT_EQ(got.size(), 1u);
    // Filters of different kinds compare unequal, so this also fails when a record turns into the
    // wrong type.
    EXPECT_TRUE(got[0] == c.want);
  }
}

TEST(FilterRecords, TheListKeepsItsOrder) {
  // The three records become three different types, so any swap or loss shows up in the checks
  // below.
  const std::vector<swf::Filter> records = {swf::ColorMatrixFilter{}, swf::BlurFilter{}, swf::GlowFilter{}};
  const std::vector<rf::Filter> got = render_filters(records);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<rf::ColorMatrixFilter>(got[0]));
  EXPECT_TRUE(std::holds_alternative<rf::BlurFilter>(got[1]));
  EXPECT_TRUE(std::holds_alternative<rf::ShadowFilter>(got[2]));
}

}  // namespace
}  // namespace vantorel::player::stage
