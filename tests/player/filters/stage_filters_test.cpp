// Filters through the stage's drawing: an object placed with a filter list is drawn into a
// layer on whole pixels, filtered beyond its own bounds, coloured, masked, and composited; a
// list that does not parse leaves it unfiltered; the stage's scale moves a shadow and widens
// a blur from one.

#include <gtest/gtest.h>

#include "player/player.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/write_filters.h"

namespace vantorel::player::stage {
namespace {

using namespace fixtures;

swf::Tag place_filtered(uint16_t depth, uint16_t id, swf::Matrix m, std::vector<uint8_t> list) {
  swf::PlaceObject p;
  p.version = 3;
  p.depth = depth;
  p.character_id = id;
  p.matrix = m;
  p.filters = std::move(list);
  return tag(p);
}

swf::BlurFilter blur(double b, uint8_t passes = 1) {
  return {Fixed16::from_double(b), Fixed16::from_double(b), passes};
}

// The first frame of a 20x20 movie, drawn at `scale`.
Frame draw_tags(std::vector<swf::Tag> tags, int scale = 1) {
  auto stage = make_stage(std::move(tags), 20, 20);
  EXPECT_TRUE(stage);
  Frame f;
  if (!stage) return f;
  stage->step();
  stage->draw(f, 20 * scale, 20 * scale, {});
  return f;
}

// A black 4x4 square at (8, 8) on white, in a 20x20 movie drawn at `scale`.
Frame draw(std::vector<uint8_t> list, int scale = 1) {
  return draw_tags({background(rgb(255, 255, 255)), solid_rect(1, 0, 0, 4, 4, rgb(0, 0, 0)),
                    place_filtered(1, 1, at(8, 8), std::move(list)), show_frame()},
                   scale);
}

uint32_t green(const Frame& f, int x, int y) { return f.pixels[y * f.width + x] >> 8 & 0xff; }

TEST(StageFilters, BlurSpreadsBeyondTheObject) {
  Frame f = draw(swfwriter::filter_list({blur(2)}));
  ASSERT_EQ(f.width, 20);
  // A quarter of the square's edge reaches the pixel outside it; the middle stays black.
  EXPECT_EQ(green(f, 7, 10), 192u);
  EXPECT_EQ(green(f, 8, 10), 64u);
  EXPECT_EQ(green(f, 10, 10), 0u);
  EXPECT_EQ(green(f, 6, 10), 255u);
}

TEST(StageFilters, DamagedListDrawsTheObjectUnfiltered) {
  std::vector<uint8_t> list = swfwriter::filter_list({blur(2)});
  list.resize(list.size() - 3);  // cut inside the blur
  Frame f = draw(list);
  ASSERT_EQ(f.width, 20);
  EXPECT_EQ(green(f, 8, 10), 0u);
  EXPECT_EQ(green(f, 7, 10), 255u);
}

TEST(StageFilters, ScaleMovesAShadowAndWidensItsBlur) {
  swf::DropShadowFilter d;
  d.color = rgb(0, 0, 0);
  d.blur_x = d.blur_y = Fixed16::from_double(2);
  d.distance = Fixed16::from_double(2);  // angle 0: to the right
  d.strength = Fixed8::one();
  d.flags.knockout = true;  // the shadow alone
  Frame f = draw(swfwriter::filter_list({d}), 2);
  ASSERT_EQ(f.width, 40);
  // The square spans x = 16..23 at scale 2; its shadow moved 4 device pixels, blurred by a box
  // of three: full from 21 to 26, a third at 28.
  EXPECT_EQ(green(f, 18, 20), 255u);  // knocked out: the white shows where the square was
  EXPECT_EQ(green(f, 24, 20), 0u);
  EXPECT_EQ(green(f, 27, 20), 85u);
  EXPECT_EQ(green(f, 28, 20), 170u);
  EXPECT_EQ(green(f, 29, 20), 255u);
}

TEST(StageFilters, WhatLiesBeyondTheCanvasStillBlursIn) {
  // A square from x = -4 to 4 and one from 16 to 24 on a 20 px stage, blurred by a box of
  // three: the pixels at both edges see the squares' hidden parts, so they stay black; the
  // blur's spread inside the stage is as usual. A square wholly off-stage, but within the
  // blur's reach, darkens the edge pixel by a third.
  Frame f = draw_tags({background(rgb(255, 255, 255)), solid_rect(1, 0, 0, 8, 8, rgb(0, 0, 0)),
                       place_filtered(1, 1, at(-4, 2), swfwriter::filter_list({blur(3)})),
                       place_filtered(2, 1, at(16, 2), swfwriter::filter_list({blur(3)})),
                       place_filtered(3, 1, at(-8, 12), swfwriter::filter_list({blur(3)})),
                       show_frame()});
  ASSERT_EQ(f.width, 20);
  EXPECT_EQ(green(f, 0, 5), 0u);
  EXPECT_EQ(green(f, 19, 5), 0u);
  EXPECT_EQ(green(f, 3, 5), 85u);
  EXPECT_EQ(green(f, 4, 5), 170u);
  EXPECT_EQ(green(f, 15, 5), 170u);
  EXPECT_EQ(green(f, 0, 15), 170u);
  EXPECT_EQ(green(f, 1, 15), 255u);
}

TEST(StageFilters, AnInnerGlowLightsTheShapesEdge) {
  // A red inner glow (box of three) on the black square: its edge pixels see a third of
  // outside, its inner ones none.
  swf::GlowFilter g;
  g.color = rgb(255, 0, 0);
  g.blur_x = g.blur_y = Fixed16::from_double(3);
  g.strength = Fixed8::one();
  g.flags.inner = true;
  Frame f = draw(swfwriter::filter_list({g}));
  ASSERT_EQ(f.width, 20);
  auto red_of = [&](int x, int y) { return f.pixels[y * f.width + x] >> 16 & 0xff; };
  EXPECT_EQ(red_of(8, 10), 85u);
  EXPECT_EQ(red_of(11, 10), 85u);
  EXPECT_EQ(red_of(9, 10), 0u);
  EXPECT_EQ(red_of(7, 10), 255u);  // the white outside: the glow stays inside
  EXPECT_EQ(green(f, 7, 10), 255u);
}

TEST(StageFilters, AHugeFilteredObjectStillDraws) {
  // The square scaled 30000 times with the widest, slowest blur: a bitmap larger than Flash
  // makes, so it is drawn unfiltered (not blurred as if cut at the canvas edge, and without an
  // image of its size).
  swf::Matrix m = at(-1000, -1000);
  m.a = m.d = Fixed16::from_double(30000);
  Frame f = [&] {
    auto stage = make_stage({background(rgb(255, 255, 255)), solid_rect(1, 0, 0, 4, 4, rgb(0, 0, 0)),
                             place_filtered(1, 1, m, swfwriter::filter_list({blur(255, 15)})),
                             show_frame()},
                            20, 20);
    Frame out;
    if (!stage) return out;
    stage->step();
    stage->draw(out, 20, 20, {});
    return out;
  }();
  ASSERT_EQ(f.width, 20);
  EXPECT_EQ(green(f, 10, 10), 0u);
}

TEST(StageFilters, AFilteredObjectSitsOnWholePixels) {
  // The square at 8.5 px: drawn plainly its edges are half-covered pixels; with a filter (one
  // that changes nothing) Flash puts it on 9..12, crisp.
  Frame f = draw_tags({background(rgb(255, 255, 255)), solid_rect(1, 0, 0, 4, 4, rgb(0, 0, 0)),
                       place_filtered(1, 1, swf::Matrix::translate(Twips(170), Twips(170)),
                                      swfwriter::filter_list({swf::ColorMatrixFilter{}})),
                       show_frame()});
  ASSERT_EQ(f.width, 20);
  EXPECT_EQ(green(f, 8, 10), 255u);
  EXPECT_EQ(green(f, 9, 10), 0u);
  EXPECT_EQ(green(f, 12, 10), 0u);
  EXPECT_EQ(green(f, 13, 10), 255u);
}

TEST(StageFilters, AFilteredTextFieldSitsOnWholePixelsToo) {
  // A bordered field at 8.5 px: its one-pixel frame lands on column 9 instead of straddling
  // 8 and 9, whether the field itself or a sprite holding it carries the filter.
  swf::DefineEditText e;
  e.id = 1;
  e.bounds = {Twips(0), Twips(100), Twips(0), Twips(100)};
  e.border = true;
  for (bool in_sprite : {false, true}) {
    SCOPED_TRACE(in_sprite ? "inside a sprite" : "by itself");
    const uint16_t placed = in_sprite ? 2 : 1;
    Frame f = draw_tags({background(rgb(255, 255, 255)), tag(e),
                         sprite(2, {place(1, 1), show_frame()}),
                         place_filtered(1, placed, swf::Matrix::translate(Twips(170), Twips(170)),
                                        swfwriter::filter_list({swf::ColorMatrixFilter{}})),
                         show_frame()});
    ASSERT_EQ(f.width, 20);
    EXPECT_EQ(green(f, 8, 11), 255u);
    EXPECT_EQ(green(f, 9, 11), 0u);
    EXPECT_EQ(green(f, 10, 11), 255u);
  }
}

TEST(StageFilters, TheColourTransformTintsWhatTheFiltersMade) {
  // A black square with a black glow, its red added by the colour transform: Flash tints the
  // glow too, so the glow is red fading to white rather than grey.
  swf::GlowFilter g;
  g.color = rgb(0, 0, 0);
  g.blur_x = g.blur_y = Fixed16::from_double(3);
  g.strength = Fixed8::one();
  swf::PlaceObject p;
  p.version = 3;
  p.depth = 1;
  p.character_id = 1;
  p.matrix = at(8, 8);
  swf::ColorTransform red;
  red.add_r = 255;
  p.color_transform = red;
  p.filters = swfwriter::filter_list({g});
  Frame f = draw_tags({background(rgb(255, 255, 255)), solid_rect(1, 0, 0, 4, 4, rgb(0, 0, 0)),
                       tag(p), show_frame()});
  ASSERT_EQ(f.width, 20);
  auto red_of = [&](int x, int y) { return f.pixels[y * f.width + x] >> 16 & 0xff; };
  EXPECT_EQ(red_of(10, 10), 255u);  // the square
  EXPECT_EQ(green(f, 10, 10), 0u);
  EXPECT_EQ(red_of(7, 10), 255u);  // its glow: a third of the 3 x 3 box, red
  EXPECT_EQ(green(f, 7, 10), 170u);
}

TEST(StageFilters, AClipMaskCutsTheFilteredObject) {
  // The mask covers x < 10; the square spans 8..11 and is blurred by blurX = 2. Masked after
  // the blur, the blur stops at the mask's edge and the hidden half still darkens x = 9.
  swf::PlaceObject mask_place;
  mask_place.depth = 1;
  mask_place.character_id = 2;
  mask_place.matrix = at(0, 0);
  mask_place.clip_depth = 3;
  Frame f = draw_tags({background(rgb(255, 255, 255)), solid_rect(1, 0, 0, 4, 4, rgb(0, 0, 0)),
                       solid_rect(2, 0, 0, 10, 20, rgb(0, 0, 0)), tag(mask_place),
                       place_filtered(2, 1, at(8, 8), swfwriter::filter_list({blur(2)})),
                       show_frame()});
  ASSERT_EQ(f.width, 20);
  EXPECT_EQ(green(f, 7, 10), 192u);
  EXPECT_EQ(green(f, 9, 10), 0u);
  EXPECT_EQ(green(f, 10, 10), 255u);
  EXPECT_EQ(green(f, 12, 10), 255u);
}

}  // namespace
}  // namespace vantorel::player::stage
