#pragma once
// Reads a .swf file (FWS, CWS or ZWS) into typed records.
//
// Each tag is parsed from a sub-reader bounded to its declared length; a tag that fails to
// parse is reported in Movie::problems (with its code and offset) and skipped, and a truncated
// file yields the tags read so far. Only a file whose header cannot be read is an error.
//
//   auto movie = swf::read_movie(bytes);
//   if (!movie) return notice(movie.error().message);
//   for (std::span<const swf::Tag> frame : swf::split_frames(movie->tags)) {
//     for (const swf::Tag& tag : frame) {
//       if (auto* shape = tag.as<swf::DefineShape>()) ...   // definitions, in file order
//       if (auto* place = tag.as<swf::PlaceObject>()) ...   // control tags
//     }
//   }
//
// Bitmaps decode on demand (bitmap_decode.h), filters too (filters.h).

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/base/expected.h"
#include "player/swf/movie.h"

namespace vantorel::player::swf {

struct ReadLimits {
  size_t max_uncompressed_size = size_t{256} << 20;  // the whole movie after inflate
  unsigned max_sprite_depth = 16;                    // DefineSprite inside DefineSprite
  size_t max_problems = 1000;                        // later ones are dropped
  // The records' memory, roughly (see record_size.h): reading stops, as if the file ended,
  // once the tags read so far cost more.
  size_t max_record_memory = size_t{512} << 20;
};

Expected<Movie> read_movie(std::span<const uint8_t> file, const ReadLimits& limits = {});

}  // namespace vantorel::player::swf
