#pragma once
// A loaded movie on its stage: the records, the character library, the main timeline, and
// drawing the current frame at any size (ShowAll: whole stage visible, aspect kept, centred).

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "player/base/worker_pool.h"
#include "player/render/frame.h"
#include "player/render/renderer.h"
#include "player/stage/damage.h"
#include "player/stage/library.h"
#include "player/stage/paints.h"
#include "player/stage/timeline.h"
#include "player/swf/movie.h"

namespace vantorel::player::stage {

struct DrawSettings {
  render::RasterQuality quality = render::RasterQuality::High;
  BitmapSampling sampling = BitmapSampling::AsStyle;
  // Premultiplied ARGB around and behind the movie; nullopt: the movie's own background.
  std::optional<uint32_t> background;

  friend bool operator==(const DrawSettings&, const DrawSettings&) = default;
};

class Stage {
 public:
  // Text fields without embedded outlines take their fonts from device_fonts (nullptr: none).
  static Expected<std::unique_ptr<Stage>> create(swf::Movie movie,
                                                 text::DeviceFontSource* device_fonts = nullptr);
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Back to before the first frame; the next step() shows frame 1.
  void restart();
  // Runs one frame of the main timeline (the first call shows frame 1).
  void step();

  // Only the area that differs from the last frame drawn is drawn again (the last frame is
  // kept here); a new size or new settings draw everything. Only that area is copied to out
  // when out is the Frame the last call filled (same pixels, same size); returns what out
  // received.
  render::IntRect draw(render::Frame& out, int width, int height, const DrawSettings& settings);
  // The threads a frame is drawn on, in bands of rows (1: all on the caller's; the default is
  // base::machine_threads()). The picture is the same, bit for bit, whatever the number.
  void set_threads(int threads);
  int threads() const { return pool_->threads(); }
  // With a period, a frame takes only as many of those threads as it needs to be drawn in
  // half the period (judged by what the last frame's bands cost a pixel): a light movie is
  // drawn on one thread and costs the least CPU, a heavy one spreads over the cores. Without
  // (the default, and 0) every frame takes them all.
  void set_frame_period(std::chrono::nanoseconds period) { frame_period_ = period; }

  const swf::Movie& movie() const { return movie_; }
  const Timeline& root() const { return *root_; }
  const Library& library() const { return library_; }
  Library& library() { return library_; }
  Timeline& root() { return *root_; }
  // A live timeline by id; null once it has left the stage.
  Timeline* timeline(uint64_t id);
  // A text field on the stage by id; null once it is gone.
  TextField* text_field(uint64_t id) {
    auto it = context_.fields.find(id);
    return it == context_.fields.end() ? nullptr : it->second;
  }
  const std::unordered_map<uint64_t, TextField*>& text_fields() const { return context_.fields; }
  // A video object on the stage by id; null once it is gone.
  VideoObject* video_object(uint64_t id) {
    auto it = context_.videos.find(id);
    return it == context_.videos.end() ? nullptr : it->second;
  }
  // The frame scripts queued since the last call, in the order they run.
  std::vector<FrameScript> take_scripts();
  // Only the initialize and construct events (and DoInitAction) queued since, in that order.
  std::vector<FrameScript> take_placement_events();
  // The sound tags the frames run since the last call, in the order they ran.
  std::vector<SoundCue> take_sound_cues() { return std::exchange(context_.sound_cues, {}); }
  // Asked whether scripts gave a clip an onUnload handler (such a clip waits a frame when
  // the timeline removes it).
  void set_unload_watch(std::function<bool(uint64_t)> watched) { context_.unload_watched = std::move(watched); }
  // The yellow frame Flash draws around the object that has the keyboard focus, over
  // everything: its outer edge on box (stage twips), kFocusFrameWidth wide inside; nullopt
  // draws none.
  static constexpr float kFocusFrameWidth = 3 * 20;
  void set_focus_frame(std::optional<TwipsBox> box) { focus_frame_ = box; }
  // Levels (_level1, _level2, ...): loaded movies shown over the stage's own timeline
  // (level 0), each with its own timeline, drawn in the order of their numbers.
  static constexpr size_t kMaxLevels = 64;
  // The root for 0; null when nothing is loaded at n.
  Timeline* level(int n);
  // The number of a level's timeline (0 for the root); nullopt for any other.
  std::optional<int> level_of(const Timeline& t) const;
  // Shows movie at level n (above 0), replacing what was there; null past kMaxLevels.
  Timeline* load_level(int n, std::shared_ptr<const LoadedMovie> movie);
  // Takes level n (above 0) off the stage; its unload events follow.
  void unload_level(int n);
  // Moves level from (above 0) to number to (above 0), and what was there to from (swapDepths
  // on a level's root). False when either is 0 or nothing is at from.
  bool swap_levels(int from, int to);
  const std::map<int, std::unique_ptr<Timeline>>& levels() const { return levels_; }
  // The fonts text fields of loaded movies take when they embed none.
  text::DeviceFontSource* device_fonts() const { return device_fonts_; }

  // The movie's SetBackgroundColor (white when it has none), opaque ARGB.
  uint32_t background() const { return background_; }

 private:
  Stage(swf::Movie movie, text::DeviceFontSource* device_fonts);
  void redraw(const render::IntRect& area, const Scene& scene, const render::Affine& to_device,
              const DrawSettings& settings);

  swf::Movie movie_;
  Library library_;
  TimelineTags main_tags_;
  StageContext context_;
  std::unique_ptr<Timeline> root_;
  // The timeline last found by id: a script asks for the same clip several times in a row.
  uint64_t last_id_ = 0;
  Timeline* last_ = nullptr;
  uint64_t last_gone_ = 0;
  std::map<int, std::unique_ptr<Timeline>> levels_;
  text::DeviceFontSource* device_fonts_ = nullptr;
  uint32_t background_ = 0xffffffff;
  // What one band of a frame draws with, kept from frame to frame.
  struct Band {
    render::Renderer renderer;
    std::vector<std::unique_ptr<render::Mask>> mask_pool;
    std::vector<std::vector<uint32_t>> layer_pool;
    std::chrono::steady_clock::duration spent{};  // drawing the band, last frame
  };
  std::vector<std::unique_ptr<Band>> bands_;
  std::unique_ptr<base::WorkerPool> pool_;
  std::chrono::nanoseconds frame_period_{0};
  // What drawing one pixel of the frame cost on one thread, as last measured (0: not yet).
  double ns_per_pixel_ = 0;
  render::Frame cache_;
  Scene cached_scene_;
  DrawSettings cached_settings_;
  std::optional<TwipsBox> focus_frame_, drawn_focus_frame_;
  // The pixels the last call copied the picture into: a later call with the same buffer
  // copies only what changed.
  const uint32_t* last_out_ = nullptr;
};

// The ShowAll placement of a stage rectangle (twips) in a width x height viewport.
render::Affine show_all(const swf::Rect& stage, int width, int height);

}  // namespace vantorel::player::stage
