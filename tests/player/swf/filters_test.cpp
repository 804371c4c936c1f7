// Filter lists: written by our writer, measured by the reader's PlaceObject3 path, parsed back.

#include <gtest/gtest.h>

#include "fixtures.h"
#include "player/swf/filters.h"
#include "player/swf/read_place.h"
#include "player/swf/reader.h"
#include "tools/swfwriter/write_filters.h"

namespace vantorel::player::swf {
namespace {

// Sends a list with every filter kind built here through the writer, a PlaceObject3 record and the
// reader, then parses the bytes and expects equal values. The record carries the list as raw
// bytes, so measuring its length and parsing it are separate steps that have to agree. The second
// test therefore gives the same damaged lists to both functions.
std::vector<Filter> every_filter() {
  FilterFlags inner{true, true, false, false, 31};
  FilterFlags bevel_flags{false, true, true, true, 15};
  // 0.785398 has no exact binary form, but it is rounded here, before writing, so the comparison
  // can be exact. The -4 checks that the sign survives.
  DropShadowFilter shadow{{0, 0, 0, 128}, Fixed16::from_double(4), Fixed16::from_double(4.5),
                          Fixed16::from_double(0.785398), Fixed16::from_double(-4), Fixed8::from_double(1), inner};
  BlurFilter blur{Fixed16::from_double(255), Fixed16(0), 31};
  GlowFilter glow{{255, 0, 0, 255}, Fixed16::from_double(6), Fixed16::from_double(6), Fixed8::from_double(2.5), {}};
  BevelFilter bevel{{1, 2, 3, 4}, {5, 6, 7, 8}, Fixed16(1), Fixed16(2), Fixed16(3), Fixed16(4), Fixed8(5), bevel_flags};
  GradientFilter glow_g{false, {{1, 1, 1, 0}, {2, 2, 2, 255}}, {0, 255}, Fixed16(9), Fixed16(9), Fixed16(0), Fixed16(0),
                        Fixed8::one(), bevel_flags};
  // Copied before the extra stop is added, so the two gradients have two and three stops. Colours
  // and ratios must grow together, one ratio for each colour.
  GradientFilter bevel_g = glow_g;
  bevel_g.bevel = true;
  bevel_g.colors.push_back({3, 3, 3, 3});
  bevel_g.ratios.push_back(128);
  ConvolutionFilter conv;
  // Different sides, 3 and 2, reveal a swap of the two; the matrix needs 3 x 2 = 6 values.
  conv.matrix_x = 3;
  conv.matrix_y = 2;
  conv.divisor = 9;
  conv.bias = -0.5f;
  conv.matrix = {1, 2, 3, 4, 5, 6};
  conv.default_color = {9, 8, 7, 6};
  conv.clamp = false;
  ColorMatrixFilter cm;
  // Quarters up to 4.75 are exact in a float, so no tolerance is needed.
  for (int i = 0; i < 20; ++i) cm.matrix[i] = static_cast<float>(i) / 4;
  return {shadow, blur, glow, bevel, glow_g, bevel_g, conv, cm};
}

TEST(Filters, EveryKindRoundTripsThroughPlaceObject3) {
  std::vector<Filter> filters = every_filter();
  PlaceObject p;
  p.version = 3;
  p.depth = 1;
  p.move = true;
  p.filters = swfwriter::filter_list(filters);
  p.blend_mode = BlendMode::Add;
  auto movie = read_movie(testing::movie_of({testing::tag(p)}));
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->problems.empty()) << movie->problems[0].message;
  const auto* read = movie->tags.at(0).as<PlaceObject>();
  ASSERT_TRUE(read && read->filters);
  EXPECT_EQ(read->blend_mode, BlendMode::Add);  // the bytes after the list are in place
  auto parsed = parse_filters(*read->filters);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(*parsed, filters);
}

TEST(Filters, BadListsAreErrors) {
  auto good = swfwriter::filter_list(every_filter());
  // The convolution would need 255 x 255 = 65025 floats, far more than the bytes present. In the
  // third list the nine bytes after id 1 complete one blur, so only the count of two is wrong.
  std::vector<std::vector<uint8_t>> bad = {
      {1, 8},                                              // unknown filter id
      {1, 5, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0},            // a 255x255 convolution with no matrix behind it
      {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},                   // two filters announced, one there
      std::vector<uint8_t>(good.begin(), good.end() - 1),  // the last byte missing
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(parse_filters(b));
    EXPECT_FALSE(filter_list_length(b));
  }
  auto length = filter_list_length(good);
  ASSERT_TRUE(length);
  EXPECT_EQ(*length, good.size());
}

}  // namespace
}  // namespace vantorel::player::swf
