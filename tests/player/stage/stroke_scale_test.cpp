// Placements under scaling: the pen of a line stretches with its shape, a line that ignores
// scaling undoes its own shape's scale but not what its parents scale, and an object's origin
// lands on the screen's twip grid.

#include <gtest/gtest.h>

#include "fixtures.h"

namespace vantorel::player::stage {
namespace {

using namespace fixtures;

// A 2 px black vertical line from (10, 10) to (10, 50) px, flat caps.
swf::Tag vertical_line(uint16_t id, bool no_hscale) {
  sw::ShapeBuilder b;
  swf::LineStyle l;
  l.width = 40;
  l.color = rgb(0, 0, 0);
  l.start_cap = l.end_cap = swf::CapStyle::None;
  l.no_hscale = no_hscale;
  b.line(b.add_line(l));
  b.move_to(200, 200);
  b.line_to(200, 1000);
  return shape_tag(id, b);
}

swf::Matrix wide(double x_scale) {
  swf::Matrix m;
  m.a = Fixed16::from_double(x_scale);
  return m;
}

// Black pixels on row 30 of the frame.
int black_on_row(Stage& stage) {
  render::Frame f;
  DrawSettings low;
  low.quality = render::RasterQuality::Low;
  stage.draw(f, 100, 100, low);
  int n = 0;
  for (int x = 0; x < f.width; ++x) n += f.at(x, 30) == 0xff000000u;
  return n;
}

TEST(StrokeScale, PensStretchAndNonScalingLinesUndoTheirShapesOwnScale) {
  struct Case {
    const char* name;
    bool no_hscale;
    bool in_scaled_sprite;  // scaled by its parent instead of its own placement
    int expected;
  };
  const Case cases[] = {
      {"scaled shape", false, false, 8},
      {"scaled shape, line ignoring x scale", true, false, 2},
      {"scaled sprite, line ignoring x scale", true, true, 8},
  };
  for (const Case& c : cases) {
    std::vector<swf::Tag> tags = {vertical_line(1, c.no_hscale)};
    if (c.in_scaled_sprite) {
      tags.push_back(sprite(2, {place(1, 1), show_frame()}));
      tags.push_back(place(1, 2, wide(4)));
    } else {
      tags.push_back(place(1, 1, wide(4)));
    }
    tags.push_back(show_frame());
    auto stage = make_stage(std::move(tags));
    ASSERT_TRUE(stage) << c.name;
    stage->step();
    EXPECT_EQ(black_on_row(*stage), c.expected) << c.name;
  }
}

// A box whose left edge the matrices put at x = 10.5045 px: on the twip grid it is 10.5, on
// pixel 10's centre, which it then covers.
TEST(StrokeScale, AnObjectsOriginLandsOnTheScreensTwipGrid) {
  swf::Matrix scaled;
  scaled.a = scaled.d = Fixed16::from_double(1.01);
  auto stage = make_stage({solid_rect(1, 0, 0, 20, 20, rgb(0, 0, 0)),
                           sprite(2, {place(1, 1, swf::Matrix::translate(Twips(208), Twips(0))),
                                      show_frame()}),
                           place(1, 2, scaled), show_frame()});
  ASSERT_TRUE(stage);
  stage->step();
  render::Frame f;
  DrawSettings low;
  low.quality = render::RasterQuality::Low;
  stage->draw(f, 100, 100, low);
  EXPECT_EQ(f.at(9, 5), 0xffffffffu);
  EXPECT_EQ(f.at(10, 5), 0xff000000u);
}

}  // namespace
}  // namespace vantorel::player::stage
