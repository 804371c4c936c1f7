#include "player/stage/loaded_movie.h"

#include "player/codec/image_decoder.h"
#include "player/stage/timeline.h"
#include "player/swf/reader.h"

namespace vantorel::player::stage {

namespace {

// What a loaded file may grow to once read: less than the stage's own movie may.
swf::ReadLimits loaded_limits() {
  swf::ReadLimits limits;
  limits.max_uncompressed_size = size_t{32} << 20;
  limits.max_record_memory = size_t{32} << 20;
  return limits;
}

bool has_movie_signature(std::span<const uint8_t> b) {
  return b.size() >= 3 && (b[0] == 'F' || b[0] == 'C' || b[0] == 'Z') && b[1] == 'W' && b[2] == 'S';
}

}  // namespace

LoadedMovie::LoadedMovie(swf::Movie read, std::string url_, size_t bytes_, text::DeviceFontSource* fonts)
    : movie(std::move(read)),
      library(movie, fonts),
      tags{swf::split_frames(movie.tags), movie.header.frame_count},
      url(std::move(url_)),
      bytes(bytes_) {
  // A movie with no frame still shows one, empty.
  if (tags.frames.empty()) tags.frames.push_back({});
  if (tags.declared == 0) tags.declared = 1;
}

Expected<std::shared_ptr<const LoadedMovie>> read_loaded_movie(std::span<const uint8_t> bytes, std::string url,
                                                               text::DeviceFontSource* fonts) {
  if (has_movie_signature(bytes)) {
    auto movie = swf::read_movie(bytes, loaded_limits());
    if (!movie) return make_error("damaged movie: " + movie.error().message);
    if (movie->needs_actionscript3()) return make_error("an ActionScript 3 movie");
    return std::shared_ptr<const LoadedMovie>(std::make_shared<LoadedMovie>(std::move(*movie), std::move(url), bytes.size(), fonts));
  }
  if (codec::sniff_image_format(bytes) == codec::ImageFormat::Unknown) return make_error("neither a movie nor a picture");
  auto image = codec::make_image_decoder()->decode(bytes);
  if (!image) return make_error("damaged picture: " + image.error().message);
  swf::Movie none;
  none.header.frame_count = 1;
  auto loaded = std::make_shared<LoadedMovie>(std::move(none), std::move(url), bytes.size(), nullptr);
  auto picture = std::make_shared<codec::ScriptBitmap>();
  picture->image = std::move(*image);
  loaded->picture = std::move(picture);
  return std::shared_ptr<const LoadedMovie>(std::move(loaded));
}

void Timeline::clear_content() {
  for (auto it = list_.begin(); it != list_.end();) erase(it++);
  // The clip itself hears that what it showed has gone.
  queue_handlers(swf::kClipUnload, context_->scripts);
  context_->scripts.push_back({id_, {}, ClipEvent::Unload});
  drawing_.reset();
  tags_ = &context_->empty_clip;
  current_ = 0;
  entered_ = true;
  names_dirty_ = true;
}

void Timeline::show_movie(std::shared_ptr<const LoadedMovie> movie) {
  for (auto it = list_.begin(); it != list_.end();) erase(it++);
  drawing_.reset();
  // Each load runs the movie's DoInitAction again, a movie loaded twice included.
  std::erase_if(context_->initialized, [&](const auto& done) { return done.first == &movie->library; });
  tags_ = &movie->tags;
  library_ = &movie->library;
  version_ = movie->movie.header.version;
  // Scripts of the frame that queued them may still point into the old movie's bytes.
  if (movie_) context_->replaced_movies.push_back(std::move(movie_));
  movie_ = std::move(movie);
  shows_movie_ = true;
  current_ = 0;
  entered_ = false;
  playing_ = true;
  if (movie_->picture) add_bitmap(1, movie_->picture, false);
  names_dirty_ = true;
  // The clip's onClipEvent(load) runs again for what it now shows, before its first frame.
  queue_handlers(swf::kClipLoad, context_->scripts);
}

}  // namespace vantorel::player::stage

namespace vantorel::player::stage {

void Timeline::leave_stage(std::unique_ptr<Timeline> level) {
  StageContext& context = *level->context_;
  level->queue_unload();
  context.unloaded.push_back(std::move(level));
}

}  // namespace vantorel::player::stage
