// The default movie the build writes: it must read cleanly and hold what makes it move.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "player/swf/reader.h"

namespace vantorel::player::swf {
namespace {

// Loads the built plane.swf, parses it with read_movie and fails on each reported problem, then
// walks the tag lists to check order and content. find_definition joins the two halves of that
// walk: it takes a placed id and returns the first shape or sprite in the main list with that id,
// or null. Flags gathered on the way are checked once the walk is over.
const Tag* find_definition(const std::vector<Tag>& tags, uint16_t id) {
  for (const Tag& t : tags) {
    if (const auto* s = t.as<DefineShape>(); s && s->id == id) return &t;
    if (const auto* s = t.as<DefineSprite>(); s && s->id == id) return &t;
  }
  return nullptr;
}

TEST(PlaneMovie, ReadsCleanlyAndEveryPlacedCharacterIsDefinedFirst) {
  std::ifstream in(std::filesystem::path(VANTOREL_BIN_DIR) / "plane.swf", std::ios::binary);
  ASSERT_TRUE(in) << "plane.swf was not built";
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto movie = read_movie(bytes);
  ASSERT_TRUE(movie) << movie.error().message;
  for (const auto& p : movie->problems) ADD_FAILURE() << p.message;
  EXPECT_FALSE(movie->truncated);
  EXPECT_EQ(movie->header.compression, Compression::Zlib);
  // Sizes are in twips, twenty to a pixel, so a 550 pixel stage is 11000 wide.
  EXPECT_EQ(movie->header.stage.width(), Twips(550 * 20));
  EXPECT_EQ(movie->header.stage.height(), Twips(400 * 20));
  EXPECT_EQ(split_frames(movie->tags).size(), movie->header.frame_count);
  EXPECT_FALSE(movie->needs_actionscript3());

  // Definitions come before use, in the main timeline and inside sprites.
  bool nested_sprite = false, linear = false, radial = false, curves = false;
  std::vector<const std::vector<Tag>*> lists = {&movie->tags};
  // The list grows while it is walked, so it needs an index: push_back may move the pointers and
  // would break iterators. t stays valid because it refers into a tag vector, not into lists.
  for (size_t i = 0; i < lists.size(); ++i) {
    for (size_t k = 0; k < lists[i]->size(); ++k) {
      const Tag& t = (*lists[i])[k];
      if (const auto* p = t.as<PlaceObject>(); p && p->character_id) {
        const Tag* def = find_definition(movie->tags, *p->character_id);
        ASSERT_TRUE(def) << "character " << *p->character_id;
        // Offsets give file order, and they are filled in for tags inside sprites too, so one
        // comparison serves both levels.
        EXPECT_LT(def->offset, t.offset);
      }
      if (const auto* s = t.as<DefineSprite>()) {
        lists.push_back(&s->tags);
        for (const Tag& inner : s->tags) {
          if (const auto* p = inner.as<PlaceObject>(); p && p->character_id) {
            if (const Tag* d = find_definition(movie->tags, *p->character_id); d && d->as<DefineSprite>()) nested_sprite = true;
          }
        }
      }
      if (const auto* s = t.as<DefineShape>()) {
        for (const auto& f : s->shape.fills) {
          linear |= f.kind == FillKind::LinearGradient;
          radial |= f.kind == FillKind::RadialGradient;
        }
        for (const auto& e : s->shape.edges) curves |= e.curved;
      }
    }
  }
  EXPECT_TRUE(nested_sprite);
  EXPECT_TRUE(linear);
  EXPECT_TRUE(radial);
  EXPECT_TRUE(curves);
}

}  // namespace
}  // namespace vantorel::player::swf
