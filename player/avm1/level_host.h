#pragma once
// Levels and loaded movies as scripts reach them: _level1, _level2, ... over the stage's own
// movie, and movies or pictures shown in clips or levels once a load has brought their bytes.

#include <memory>
#include <optional>
#include <string>

#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

class LevelHost {
 public:
  virtual ~LevelHost() = default;
  // The root clip of level n (0: the stage's own); 0 when nothing is loaded there.
  virtual ClipId level(int n) = 0;
  // The level a clip is the root of; nullopt for any other clip.
  virtual std::optional<int> level_number(ClipId clip) = 0;
  // The clip a loaded movie was shown in (where its own _root is when it locks it), the
  // nearest at or above clip; 0 when clip is part of the stage's own movie.
  virtual ClipId movie_root(ClipId clip) = 0;
  // What a clip's movie was loaded from (nullopt: the stage's own movie), and its file's length.
  virtual std::optional<std::string> url(ClipId clip) = 0;
  virtual double bytes_total(ClipId clip) = 0;
  // What of that file there is (less than its declared length when the file ends early).
  virtual double bytes_loaded(ClipId clip) { return bytes_total(clip); }
  // The SWF version of the movie a clip is part of (0: none, the clip is gone), and what
  // keeps that movie's bytes alive (null for the stage's own movie, which lives as long).
  virtual int swf_version(ClipId clip) = 0;
  virtual std::shared_ptr<const void> movie(ClipId clip) = 0;
  // Shows the movie or picture in bytes in clip, or at level n when clip is 0 (replacing
  // what is there). Returns the clip it shows in, 0 when it cannot be shown; why says why.
  virtual ClipId show(ClipId clip, int n, const std::string& bytes, const std::string& url, std::string& why) = 0;
  // Empties a clip of what it shows; a level above 0 leaves the stage.
  virtual void unload(ClipId clip) = 0;
};

}  // namespace vantorel::player::avm1
