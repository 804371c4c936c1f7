#pragma once
// Short hands for building movies out of records: the default movie, the benchmarks' scenes,
// the fuzzer's seeds and the tests' fixtures all use these.
//
//   std::vector<swf::Tag> tags = {shape_tag(1, builder), place(1, 1, at_twips(200, 100)),
//                                 show_frame()};
//   write_file(path, write_movie(header(11000, 8000, 24, count_frames(tags)), tags));

#include <cstdint>
#include <string>
#include <vector>

#include "player/swf/movie.h"
#include "tools/swfwriter/shape_builder.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::swfwriter {

namespace swf = player::swf;

inline swf::Tag tag(swf::TagBody body) { return make_tag(std::move(body)); }
inline swf::Tag show_frame() { return tag(swf::ShowFrame{}); }

// Scaled by (scale_x, scale_y), then turned by `angle` radians (clockwise on screen), then
// moved by (tx, ty) twips.
swf::Matrix transform(double scale_x, double scale_y, double angle, int32_t tx, int32_t ty);

// Places character `id` at `depth` (PlaceObject2), or moves what is there.
swf::Tag place(uint16_t depth, uint16_t id, const swf::Matrix& m = {});
swf::Tag move(uint16_t depth, const swf::Matrix& m);

// A gradient fill of `kind` through `m` (the gradient square, -16384..16384 twips, onto the
// shape), with default spread and interpolation.
swf::FillStyle gradient_fill(swf::FillKind kind, const swf::Matrix& m,
                             std::vector<swf::GradientStop> stops);

// A DefineShape of what the builder holds, its bounds those of the builder.
swf::Tag shape_tag(uint16_t id, ShapeBuilder& b, uint8_t version = 3);

// A DefineSprite of these tags; its frame count is that of their ShowFrames.
swf::Tag sprite(uint16_t id, std::vector<swf::Tag> tags);
uint16_t count_frames(const std::vector<swf::Tag>& tags);

// An uncompressed header of a stage of width x height twips.
swf::Header header(int32_t width, int32_t height, double fps, uint16_t frame_count,
                   uint8_t version = 10);

// Writes bytes to a file; false when it cannot be written in full.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace vantorel::swfwriter
