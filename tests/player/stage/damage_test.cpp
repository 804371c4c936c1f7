// Redrawing only what changed must give the very picture a full redraw gives, frame after
// frame, whatever moves, morphs, masks or goes away.

#include <gtest/gtest.h>

#include "player/stage/damage.h"
#include "tests/player/stage/fixtures.h"

namespace vantorel::player::stage {
namespace {

using namespace fixtures;

swf::Tag place_at(uint16_t depth, uint16_t id, swf::Matrix m, bool move,
                  std::optional<uint16_t> ratio = {}, std::optional<uint16_t> clip = {},
                  std::optional<swf::ColorTransform> ct = {}) {
  swf::PlaceObject p;
  p.depth = depth;
  p.move = move;
  if (!move || id) p.character_id = id;
  p.matrix = m;
  p.ratio = ratio;
  p.clip_depth = clip;
  p.color_transform = ct;
  return tag(p);
}

swf::Tag ellipse_shape(uint16_t id, swf::Rgba c, bool stroke) {
  sw::ShapeBuilder b;
  b.fill1(b.add_fill(swf::FillStyle::solid(c)));
  if (stroke) {
    swf::LineStyle l;
    l.width = 60;
    b.line(b.add_line(l));
  }
  b.ellipse(0, 0, 300, 200);
  return shape_tag(id, b);
}

swf::Tag morph(uint16_t id) {
  swf::DefineMorphShape m;
  m.id = id;
  m.start_fills = {swf::FillStyle::solid(rgb(255, 0, 0))};
  m.end_fills = {swf::FillStyle::solid(rgb(0, 0, 255, 128))};
  auto edges = [](int x, int y, int s) {
    sw::ShapeBuilder b;
    b.fill1(b.add_fill(swf::FillStyle::solid(rgb(0, 0, 0))));
    b.rect(x, y, s, s);
    return b.shape().edges;
  };
  m.start_edges = edges(0, 0, 200);
  m.end_edges = edges(400, 300, 600);
  return tag(m);
}

std::vector<swf::Tag> busy_movie() {
  std::vector<swf::Tag> t = {background(rgb(30, 60, 90)),
                             solid_rect(1, 0, 0, 60, 40, rgb(200, 200, 0)),
                             ellipse_shape(2, rgb(0, 200, 100), true),
                             ellipse_shape(3, rgb(0, 0, 0), false), morph(4)};
  // A sprite spinning an ellipse on its own timeline.
  t.push_back(sprite(10, {place(1, 2), show_frame(), move(1, at(5, 3)), show_frame(),
                          move(1, at(10, 0)), show_frame()}));
  t.push_back(place(1, 1, at(10, 10)));
  t.push_back(place_at(2, 3, at(20, 20), false, {}, uint16_t(3)));  // a mask over depth 3
  t.push_back(place(3, 10, at(25, 25)));
  t.push_back(place_at(5, 4, at(0, 0), false, uint16_t(0)));
  t.push_back(show_frame());
  for (int f = 1; f < 12; ++f) {
    swf::ColorTransform ct;
    ct.add_r = static_cast<int16_t>(f * 10);
    t.push_back(place_at(2, 0, at(20 + f * 3, 20), true));                         // mask moves
    t.push_back(place_at(5, 0, at(0, 0), true, uint16_t(f * 5000)));               // morph morphs
    t.push_back(place_at(1, 0, at(10, 10 + f), true, {}, {}, ct));                 // recoloured
    if (f == 6) t.push_back(remove(3));
    if (f == 8) t.push_back(place(3, 2, at(70, 60)));
    t.push_back(show_frame());
  }
  return t;
}

// A clip layer made of a sprite whose only child is hidden (a mask is where its shapes are,
// shown or not) and moves, and an object whose opaque background changes colour alone.
std::vector<swf::Tag> hidden_mask_and_backgrounds_movie() {
  auto hidden_move = [](int x) {
    swf::PlaceObject p;
    p.depth = 1;
    p.move = true;
    p.matrix = at(x, 0);
    p.visible = false;
    return tag(p);
  };
  std::vector<swf::Tag> t = {solid_rect(1, 0, 0, 30, 30, rgb(0, 0, 0)),
                             solid_rect(2, 0, 0, 100, 80, rgb(200, 0, 0)),
                             ellipse_shape(3, rgb(0, 0, 200), false)};  // the box shows at its corners
  std::vector<swf::Tag> mask_frames = {place(1, 1), hidden_move(0), show_frame()};
  for (int f = 1; f < 6; ++f) {
    mask_frames.push_back(hidden_move(f * 12));
    mask_frames.push_back(show_frame());
  }
  t.push_back(sprite(10, mask_frames));
  t.push_back(place_at(1, 10, at(0, 0), false, {}, uint16_t(2)));  // masks depth 2
  t.push_back(place(2, 2));
  for (int f = 0; f < 6; ++f) {
    swf::PlaceObject p;
    p.depth = 3;
    p.move = f > 0;
    if (f == 0) p.character_id = 3;
    p.matrix = at(75, 60);
    p.background_color = rgb(uint8_t(f * 40), 200, 0);
    t.push_back(tag(p));
    t.push_back(show_frame());
  }
  return t;
}

TEST(Damage, PartialRedrawsEqualFullRedraws) {
  using Movie = std::vector<swf::Tag> (*)();
  for (Movie make : {&busy_movie, &hidden_mask_and_backgrounds_movie}) {
    auto incremental = make_stage(make(), 100, 80);
    ASSERT_TRUE(incremental);
    for (const char* q : {"low", "high"}) {
      DrawSettings s;
      s.quality = std::string(q) == "low" ? render::RasterQuality::Low : render::RasterQuality::High;
      render::Frame a, b;
      for (int frame = 0; frame < 30; ++frame) {
        incremental->step();
        const std::vector<uint32_t> before = a.pixels;
        const render::IntRect told = incremental->draw(a, 160, 120, s);
        // Drawn into the same frame, only the area reported is written, and it holds every
        // pixel that changed.
        if (!before.empty()) {
          for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
              const size_t i = size_t(y) * 160 + size_t(x);
              if (before[i] == a.pixels[i]) continue;
              ASSERT_TRUE(x >= told.x0 && x < told.x1 && y >= told.y0 && y < told.y1)
                  << q << " frame " << frame << ": pixel " << x << "," << y << " outside the area";
            }
        }
        // A fresh stage at the same frame draws everything.
        auto fresh = make_stage(make(), 100, 80);
        fresh->restart();
        for (int k = 0; k <= frame; ++k) fresh->step();
        fresh->draw(b, 160, 120, s);
        ASSERT_EQ(a.pixels, b.pixels) << q << " frame " << frame;
      }
      incremental->restart();
    }
  }
}

TEST(Damage, UnchangedFramesChangeNothingAndMovesStayLocal) {
  auto m = movie({solid_rect(1, 0, 0, 10, 10, rgb(255, 0, 0)), solid_rect(2, 0, 0, 100, 100, rgb(0, 0, 0)),
                  place(1, 2), place(2, 1), show_frame(), show_frame(), move(2, at(50, 50)), show_frame()},
                 100, 100);
  auto tags = TimelineTags{swf::split_frames(m.tags)};
  Library lib(m);
  StageContext ctx;
  ctx.library = &lib;
  Timeline t(&tags, &ctx, 0);
  const render::Affine px = render::Affine::scale(0.05f, 0.05f);  // twips to pixels
  t.advance();
  Scene first = collect_scene(t, px, lib, 0.05f);
  ASSERT_EQ(first.items.size(), 2u);
  t.advance();
  Scene second = collect_scene(t, px, lib, 0.05f);
  EXPECT_TRUE(changed_area(first, second).empty());
  t.advance();
  Scene third = collect_scene(t, px, lib, 0.05f);
  render::IntRect a = changed_area(second, third);
  // The small square's old and new places, a couple of pixels wide; not the big one's.
  EXPECT_LE(a.x0, 0);
  EXPECT_GE(a.x1, 60);
  EXPECT_LT(a.x1, 70);
  EXPECT_FALSE(third.needs_full);
}

// Fill work per frame is budgeted: a shape of thousands of canvas-sized styles is left out
// rather than stalling the frame, while as many small styles draw in full.
TEST(Damage, FillWorkIsBoundedPerFrame) {
  auto many = [](int styles, int size_px) {
    sw::ShapeBuilder b;
    for (int i = 0; i < styles; ++i) {
      b.fill1(b.add_fill(swf::FillStyle::solid(rgb(0, 0, uint8_t(i)))));
      int x = size_px >= 40 ? 0 : (i % 40) * 20, y = size_px >= 40 ? 0 : (i / 40 % 40) * 20;
      b.rect(x, y, size_px * 20, size_px * 20);
    }
    return shape_tag(1, b);
  };
  auto hostile = make_stage({many(3000, 40), place(1, 1), show_frame()}, 40, 40);
  hostile->step();
  render::Frame f;
  hostile->draw(f, 400, 400, {});
  EXPECT_EQ(f.at(200, 200), 0xffffffffu);  // left out: only background

  auto fine = make_stage({many(1600, 1), place(1, 1), show_frame()}, 40, 40);
  fine->step();
  fine->draw(f, 400, 400, {});
  EXPECT_NE(f.at(395, 395), 0xffffffffu);  // the last of 1600 small styles is drawn
}

}  // namespace
}  // namespace vantorel::player::stage
