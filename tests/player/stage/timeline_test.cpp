// Timeline behaviour: place, move and remove across frames, nested sprites with their own
// frame counters, looping, going back, and the caps on what a movie can build.

#include <gtest/gtest.h>

#include "tests/player/stage/fixtures.h"

namespace vantorel::player::stage {
namespace {

using namespace fixtures;

// depth -> (character, x in pixels) of a display list, for compact expectations.
std::map<int, std::pair<int, int>> layout(const Timeline& t) {
  std::map<int, std::pair<int, int>> out;
  for (const auto& [depth, obj] : t.display_list())
    out[depth] = {obj.place.character_id, obj.place.matrix.tx.value / 20};
  return out;
}
using L = std::map<int, std::pair<int, int>>;

TEST(Timeline, PlaceMoveRemoveAndLoop) {
  auto stage = make_stage({
      solid_rect(1, 0, 0, 10, 10, rgb(255, 0, 0)), solid_rect(2, 0, 0, 10, 10, rgb(0, 0, 255)),
      place(1, 1, at(5, 0)), show_frame(),                      // frame 1
      move(1, at(15, 0)), place(3, 2, at(1, 0)), show_frame(),  // frame 2
      remove(1), show_frame(),                                  // frame 3
      show_frame(),                                             // frame 4: nothing changes
  });
  ASSERT_TRUE(stage);
  const Timeline& root = stage->root();
  EXPECT_TRUE(root.display_list().empty());  // before the first frame
  const L frames[] = {
      {{1, {1, 5}}},
      {{1, {1, 15}}, {3, {2, 1}}},
      {{3, {2, 1}}},
      {{3, {2, 1}}},
      {{1, {1, 5}}},  // looped: frame 1 again, depth 3 gone
      {{1, {1, 15}}, {3, {2, 1}}},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    stage->step();
    EXPECT_EQ(layout(root), frames[i]) << "step " << i + 1;
    EXPECT_EQ(root.current_frame(), i % 4);
  }
}

TEST(Timeline, MoveReplacesTheCharacterAndKeepsOtherFields) {
  swf::PlaceObject replace;
  replace.depth = 1;
  replace.move = true;
  replace.character_id = 2;
  replace.name = "renamed";  // a move keeps the instance's name
  swf::ColorTransform half;
  half.mult_a = Fixed8(128);
  swf::PlaceObject first;
  first.depth = 1;
  first.character_id = 1;
  first.matrix = at(7, 0);
  first.color_transform = half;
  first.name = "box";
  auto stage = make_stage({solid_rect(1, 0, 0, 4, 4, rgb(1, 2, 3)),
                           solid_rect(2, 0, 0, 4, 4, rgb(4, 5, 6)), tag(first), show_frame(),
                           tag(replace), show_frame(), move(9, at(1, 1)) /* empty depth */,
                           show_frame()});
  stage->step();
  stage->step();
  const auto& obj = stage->root().display_list().at(1);
  EXPECT_EQ(obj.place.character_id, 2);
  EXPECT_EQ(obj.place.matrix, at(7, 0));
  EXPECT_EQ(obj.place.color, half);
  EXPECT_EQ(obj.place.name, "box");
  stage->step();
  EXPECT_EQ(stage->root().display_list().size(), 1u);  // moving nothing creates nothing
}

TEST(Timeline, SpritesKeepTheirOwnFrameCounters) {
  // Sprite 10: three frames moving its rectangle to x = 0, 1, 2.
  auto spr = sprite(10, {place(1, 1, at(0, 0)), show_frame(), move(1, at(1, 0)), show_frame(),
                         move(1, at(2, 0)), show_frame()});
  auto stage = make_stage({solid_rect(1, 0, 0, 4, 4, rgb(0, 0, 0)), spr,
                           place(1, 10), show_frame(),           // main frame 1
                           place(2, 10), show_frame()});         // main frame 2: a second one
  auto sprite_x = [&](int depth) {
    const auto& obj = stage->root().display_list().at(depth);
    EXPECT_TRUE(obj.sprite);
    return obj.sprite->display_list().at(1).place.matrix.tx.value / 20;
  };
  stage->step();
  EXPECT_EQ(sprite_x(1), 0);  // a new sprite shows its first frame
  stage->step();
  EXPECT_EQ(sprite_x(1), 1);
  EXPECT_EQ(sprite_x(2), 0);  // placed this frame: its own frame 1
  stage->step();              // main loops to frame 1: depth 2 goes, depth 1 stays
  EXPECT_EQ(stage->root().current_frame(), 0u);
  EXPECT_EQ(stage->root().display_list().count(2), 0u);
  EXPECT_EQ(sprite_x(1), 2);  // kept across the jump, still playing
  stage->step();
  EXPECT_EQ(sprite_x(1), 0);  // the sprite loops on its own
  EXPECT_EQ(sprite_x(2), 0);
}

TEST(Timeline, GoingBackRebuildsAndKeepsWhatStays) {
  auto spr = sprite(10, {place(1, 1), show_frame(), show_frame(), show_frame()});
  std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 4, 4, rgb(0, 0, 0)),
                                solid_rect(2, 0, 0, 4, 4, rgb(9, 9, 9)), spr,
                                place(1, 10), place(2, 1, at(3, 0)), show_frame(),
                                remove(2), place(4, 1), show_frame(),
                                move(1, at(50, 0)), place(2, 2), show_frame()};
  auto m = movie(tags);
  auto main_tags = TimelineTags{swf::split_frames(m.tags)};
  Library lib(m);
  StageContext ctx;
  ctx.library = &lib;
  Timeline t(&main_tags, &ctx, 0);
  t.goto_frame(2);
  EXPECT_EQ(layout(t), (L{{1, {10, 50}}, {2, {2, 0}}, {4, {1, 0}}}));
  const Timeline* inner = t.display_list().at(1).sprite.get();
  t.goto_frame(0);
  EXPECT_EQ(layout(t), (L{{1, {10, 0}}, {2, {1, 3}}}));
  // The sprite at depth 1 is the same instance, with frame 1's placement.
  EXPECT_EQ(t.display_list().at(1).sprite.get(), inner);
  t.goto_frame(1);
  EXPECT_EQ(layout(t), (L{{1, {10, 0}}, {4, {1, 0}}}));
  EXPECT_EQ(ctx.live_objects, 3u);  // two here and the sprite's own rectangle
  t.goto_frame(99);  // beyond the end: the last frame
  EXPECT_EQ(t.current_frame(), 2u);
}

TEST(Timeline, GoingBackKeepsTheObjectOfTheSameRatio) {
  // Frame 2 places sprite 11 where frame 1 had sprite 10, with the same ratio, and sprite 10
  // again with another ratio. Going back keeps the first (the same instance, still sprite 11)
  // and starts the second afresh. What frame 2 put at a depth scripts use (16384 and up)
  // stays too.
  auto at_ratio = [](uint16_t depth, uint16_t id, uint16_t ratio) {
    swf::PlaceObject p;
    p.depth = depth;
    p.character_id = id;
    p.ratio = ratio;
    return tag(p);
  };
  std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 4, 4, rgb(0, 0, 0)),
                                sprite(10, {place(1, 1), show_frame()}),
                                sprite(11, {place(1, 1), show_frame()}),
                                at_ratio(1, 10, 3), at_ratio(2, 10, 0), show_frame(),
                                remove(1), remove(2), at_ratio(1, 11, 3), at_ratio(2, 10, 7), place(20000, 1),
                                show_frame()};
  auto m = movie(tags);
  auto main_tags = TimelineTags{swf::split_frames(m.tags)};
  Library lib(m);
  StageContext ctx;
  ctx.library = &lib;
  Timeline t(&main_tags, &ctx, 0);
  t.goto_frame(1);
  const Timeline* kept = t.display_list().at(1).sprite.get();
  const Timeline* replaced = t.display_list().at(2).sprite.get();
  t.goto_frame(0);
  EXPECT_EQ(layout(t), (L{{1, {11, 0}}, {2, {10, 0}}, {20000, {1, 0}}}));
  EXPECT_EQ(t.display_list().at(1).sprite.get(), kept);
  EXPECT_NE(t.display_list().at(2).sprite.get(), replaced);
}

TEST(Timeline, ASpritePlacingItselfIsCapped) {
  // Sprite 10 places itself: without a cap this nests without end.
  auto spr = sprite(10, {place(1, 10), place(2, 1), show_frame()});
  auto stage = make_stage({solid_rect(1, 0, 0, 4, 4, rgb(0, 0, 0)), spr, place(1, 10), show_frame()});
  stage->step();
  stage->step();
  int depth = 0;
  const Timeline* t = &stage->root();
  while (t && t->display_list().count(1)) {
    t = t->display_list().at(1).sprite.get();
    ++depth;
  }
  EXPECT_LE(depth, StageContext::kMaxNesting);
  render::Frame f;
  stage->draw(f, 20, 20, {});  // drawing the deep tree is bounded too
}

TEST(Timeline, ASpriteReplacingItselfAtOneDepthIsBoundedPerFrame) {
  // Each level places itself at an occupied depth again and again: every place builds a
  // whole new tree under it, so the work grows as 8 to the power of the nesting unless the
  // objects created in a frame are capped.
  std::vector<swf::Tag> frame;
  for (int i = 0; i < 8; ++i) frame.push_back(place(1, 10));
  frame.push_back(show_frame());
  auto stage = make_stage({sprite(10, frame), place(1, 10), show_frame()});
  ASSERT_TRUE(stage);
  for (int i = 0; i < 3; ++i) stage->step();  // returns: that is the test
  render::Frame f;
  stage->draw(f, 20, 20, {});
}

TEST(Timeline, PlacingUnknownCharactersAndEmptyMoviesIsHarmless) {
  auto stage = make_stage({place(1, 77), remove(5), show_frame()});
  stage->step();
  stage->step();
  EXPECT_EQ(stage->root().display_list().size(), 1u);
  render::Frame f;
  stage->draw(f, 10, 10, {});
  EXPECT_EQ(f.at(5, 5), 0xffffffffu);  // nothing drawn over the white default background

  auto empty = make_stage({});
  empty->step();
  EXPECT_TRUE(empty->root().display_list().empty());
}

}  // namespace
}  // namespace vantorel::player::stage
