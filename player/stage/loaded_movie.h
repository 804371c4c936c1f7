#pragma once
// A movie loaded at run time (loadMovie, loadMovieNum, MovieClipLoader): its records, its own
// character library and main timeline's frames, shown in a clip or as a level of the stage.
// Its characters never mix with the stage's: every timeline it places looks them up here.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "player/base/expected.h"
#include "player/codec/script_bitmap.h"
#include "player/stage/library.h"
#include "player/swf/movie.h"

namespace vantorel::player::stage {

struct LoadedMovie {
  // movie must be the one the library is built from; the constructor builds both in place.
  LoadedMovie(swf::Movie read, std::string url, size_t bytes, text::DeviceFontSource* fonts);
  LoadedMovie(const LoadedMovie&) = delete;
  LoadedMovie& operator=(const LoadedMovie&) = delete;

  swf::Movie movie;
  // Bitmaps and morphs decode on first use while a frame is drawn.
  mutable Library library;
  TimelineTags tags;
  std::string url;   // as the script asked for it
  size_t bytes = 0;  // the file's length (getBytesTotal)
  // A picture (JPEG, PNG, GIF) loaded instead of a movie: shown alone, at the clip's origin.
  std::shared_ptr<const codec::ScriptBitmap> picture;
};

struct Scene;
// Adds the items of a scene drawn over to's (a level's over those below it).
void append_scene(Scene& to, Scene more);

// A movie or picture from a loaded file's bytes; an error says why it cannot be shown.
Expected<std::shared_ptr<const LoadedMovie>> read_loaded_movie(std::span<const uint8_t> bytes, std::string url,
                                                               text::DeviceFontSource* fonts);

}  // namespace vantorel::player::stage
