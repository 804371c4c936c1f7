#pragma once
// Levels and loaded movies as scripts reach them, over the stage: a loaded file is read as a
// movie or a picture and shown in its clip or level.

#include <map>
#include <memory>
#include <string>

#include "player/avm1/level_host.h"
#include "player/stage/loaded_movie.h"
#include "player/stage/stage.h"

namespace vantorel::player {

class LevelFacade final : public avm1::LevelHost {
 public:
  explicit LevelFacade(stage::Stage& stage) : stage_(stage) {}

  avm1::ClipId level(int n) override;
  std::optional<int> level_number(avm1::ClipId clip) override;
  avm1::ClipId movie_root(avm1::ClipId clip) override;
  std::optional<std::string> url(avm1::ClipId clip) override;
  double bytes_total(avm1::ClipId clip) override;
  double bytes_loaded(avm1::ClipId clip) override;
  int swf_version(avm1::ClipId clip) override;
  std::shared_ptr<const void> movie(avm1::ClipId clip) override;
  avm1::ClipId show(avm1::ClipId clip, int n, const std::string& bytes, const std::string& url,
                    std::string& why) override;
  void unload(avm1::ClipId clip) override;

  // The stage's own movie's URL, which its clips report and what they load is told against.
  void set_movie_url(std::string url) { movie_url_ = std::move(url); }

  // Movies alive at once, and their files' bytes together: a movie that loads itself again
  // and again is refused past these.
  static constexpr size_t kMaxMovies = 64;
  static constexpr size_t kMaxMovieBytes = size_t{128} << 20;

 private:
  // A file loaded again (the same file, the same bytes, whatever query follows its name)
  // shares the movie read the first time.
  std::shared_ptr<const stage::LoadedMovie> movie_of(const std::string& bytes, const std::string& url,
                                                     std::string& why);
  stage::Stage& stage_;
  std::string movie_url_;
  std::map<std::string, std::weak_ptr<const stage::LoadedMovie>> read_;
};

}  // namespace vantorel::player
