#include "player/level_facade.h"

#include <span>
#include <vector>

#include "player/movie_files.h"

namespace vantorel::player {

namespace {

// The file a URL names: "a.swf?x=1" and "a.swf#b" are a.swf.
std::string file_of(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

}  // namespace

avm1::ClipId LevelFacade::level(int n) {
  stage::Timeline* t = stage_.level(n);
  return t ? t->id() : 0;
}

std::optional<int> LevelFacade::level_number(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  return t ? stage_.level_of(*t) : std::nullopt;
}

avm1::ClipId LevelFacade::movie_root(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t || !t->loaded_movie()) return 0;
  // Up to the timeline the movie was loaded into.
  while (!t->shows_movie() && t->parent()) t = t->parent();
  return t->id();
}

std::optional<std::string> LevelFacade::url(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return std::nullopt;
  if (!t->loaded_movie()) return movie_url_;
  return url_beside(movie_url_, t->loaded_movie()->url);
}

double LevelFacade::bytes_total(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (t && t->sprite_bytes() && !t->shows_movie()) return static_cast<double>(t->sprite_bytes());
  if (!t || !t->loaded_movie()) return static_cast<double>(stage_.movie().header.file_length);
  return static_cast<double>(t->loaded_movie()->bytes);
}

double LevelFacade::bytes_loaded(avm1::ClipId clip) {
  // The stage's own movie may end before its header says; a sprite or a loaded file is all
  // there.
  stage::Timeline* t = stage_.timeline(clip);
  const bool sprite = t && t->sprite_bytes() && !t->shows_movie();
  if (!sprite && (!t || !t->loaded_movie())) return static_cast<double>(stage_.movie().loaded_length);
  return bytes_total(clip);
}

int LevelFacade::swf_version(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  // A clip showing a picture holds no movie of any version.
  if (t && t->shows_movie() && t->loaded_movie() && t->loaded_movie()->picture) return -1;
  return t ? t->version() : 0;
}

std::shared_ptr<const void> LevelFacade::movie(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  return t ? t->loaded_movie_kept() : nullptr;
}

std::shared_ptr<const stage::LoadedMovie> LevelFacade::movie_of(const std::string& bytes, const std::string& url,
                                                                std::string& why) {
  size_t alive = 0, held = 0;
  for (auto it = read_.begin(); it != read_.end();) {
    auto movie = it->second.lock();
    if (!movie) {
      it = read_.erase(it);
      continue;
    }
    if (it->first == file_of(url) && movie->bytes == bytes.size()) return movie;
    ++alive;
    held += movie->bytes;
    ++it;
  }
  if (alive >= kMaxMovies || held + bytes.size() > kMaxMovieBytes) {
    why = "too many movies loaded at once";
    return nullptr;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  auto movie = stage::read_loaded_movie(std::span(data, bytes.size()), url, stage_.device_fonts());
  if (!movie) {
    // What is neither a movie nor a picture loads as nothing, as in Flash: the clip is
    // emptied and its loader still hears that it came.
    why = movie.error().message;
    swf::Movie none;
    none.header.frame_count = 1;
    return std::make_shared<const stage::LoadedMovie>(std::move(none), url, 0, nullptr);
  }
  read_[file_of(url)] = *movie;
  return *movie;
}

avm1::ClipId LevelFacade::show(avm1::ClipId clip, int n, const std::string& bytes, const std::string& url,
                               std::string& why) {
  stage::Timeline* into = clip ? stage_.timeline(clip) : stage_.level(n);
  if (clip && (!into || into->retired())) {
    why = "the clip is gone";
    return 0;
  }
  auto movie = movie_of(bytes, url, why);
  if (!movie) return 0;
  if (into) {
    // A movie replacing level 0 replaces every level.
    if (into == &stage_.root()) {
      std::vector<int> numbers;
      for (const auto& [number, level] : stage_.levels()) numbers.push_back(number);
      for (int number : numbers) stage_.unload_level(number);
      // The new movie's root has no name, whatever a script named the old one.
      if (stage::Placement* p = into->placement()) p->name.clear();
    }
    into->show_movie(std::move(movie));
    return into->id();
  }
  stage::Timeline* level = stage_.load_level(n, std::move(movie));
  if (!level) why = "too many levels";
  return level ? level->id() : 0;
}

void LevelFacade::unload(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return;
  std::optional<int> n = stage_.level_of(*t);
  if (n && *n > 0) {
    stage_.unload_level(*n);
    return;
  }
  t->clear_content();
}

}  // namespace vantorel::player
