/*
 * Runs a movie frame by frame and keeps a picture of it that is repainted where it changed. step()
 * advances the root timeline and then the levels; the scripts they queue in the shared context_
 * wait there until take_scripts() or take_placement_events() drains them. draw() collects a scene
 * from the same timelines, compares it with the one kept from the last call, has redraw() paint
 * the difference into cache_ in parallel bands, and copies the result to the caller's frame.
 * cache_, cached_scene_ and cached_settings_ must change together, since the next comparison takes
 * them as describing the same picture.
 */
#include "player/stage/stage.h"

#include <algorithm>
#include <cmath>

#include "player/stage/damage.h"
#include "player/stage/draw.h"
#include "player/stage/loaded_movie.h"
#include "player/stage/paints.h"

namespace vantorel::player::stage {

namespace {

// The first SetBackgroundColor tag wins, wherever it stands among the tags, and its alpha is
// forced to opaque.
uint32_t first_background(const swf::Movie& movie) {
  for (const swf::Tag& tag : movie.tags)
    if (auto* bg = tag.as<swf::SetBackgroundColor>()) return 0xff000000u | (to_argb(bg->color) & 0xffffff);
  return 0xffffffffu;
}

}  // namespace

// For a 550 x 400 px stage in a 1100 x 1000 viewport, scale is min(2, 2.5) = 2, so ox is 0 and oy
// is (1000 - 800) / 2 = 100. At 20 twips a pixel, k is 0.1.
render::Affine show_all(const swf::Rect& stage, int width, int height) {
  // Flash fits the stage by its size in whole pixels (the size a movie reports), so a stage of
  // 101.3 x 25.3 px is drawn one to one on 101 x 25 pixels, not shrunk to fit them.
  double sw = std::trunc(stage.width().to_pixels()), sh = std::trunc(stage.height().to_pixels());
  if (width <= 0 || height <= 0) return {0, 0, 0, 0, 0, 0};
  // A movie declaring no stage area still plays (Flash does): one pixel a pixel from the top
  // left corner.
  if (!(sw > 0) || !(sh > 0)) return render::Affine::scale(1.0f / Twips::kPerPixel, 1.0f / Twips::kPerPixel);
  double scale = std::min(width / sw, height / sh);
  double ox = (width - sw * scale) / 2, oy = (height - sh * scale) / 2;
  double k = scale / Twips::kPerPixel;
  // Taking off the scaled x_min and y_min puts the stage's top left corner at (ox, oy) even when
  // its rectangle does not start at 0.
  return {float(k), 0, 0, float(k), float(ox - stage.x_min.value * k),
          float(oy - stage.y_min.value * k)};
}

// The constructor is private, so std::make_unique could not reach it.
Expected<std::unique_ptr<Stage>> Stage::create(swf::Movie movie, text::DeviceFontSource* device_fonts) {
  return std::unique_ptr<Stage>(new Stage(std::move(movie), device_fonts));
}

// The parameter is moved from first, so the later initializers read movie_ instead. This relies on
// movie_ being declared before library_ and main_tags_ in the class.
Stage::Stage(swf::Movie movie, text::DeviceFontSource* device_fonts)
    : movie_(std::move(movie)),
      library_(movie_, device_fonts),
      main_tags_{swf::split_frames(movie_.tags), movie_.header.frame_count},
      device_fonts_(device_fonts),
      pool_(std::make_unique<base::WorkerPool>(base::machine_threads())) {
  // The context must be filled in before restart(), which hands it to the new root timeline.
  context_.library = &library_;
  context_.version = movie_.header.version;
  background_ = first_background(movie_);
  restart();
}

void Stage::restart() {
  levels_.clear();
  root_.reset();
  // The queues are emptied after the old timelines are destroyed, so nothing their teardown may
  // add is left for the new run.
  context_.created_this_frame = 0;
  context_.sound_cues.clear();
  context_.scripts.clear();
  context_.placement_events.clear();
  context_.construct_events.clear();
  context_.enter_frame_events.clear();
  context_.initialized.clear();
  context_.unloaded.clear();
  context_.lingering.clear();
  root_ = std::make_unique<Timeline>(&main_tags_, &context_, 0);
}

void Stage::step() {
  context_.created_this_frame = 0;
  Timeline::drop_lingering(context_);
  context_.unloaded.clear();
  context_.replaced_movies.clear();
  root_->advance();
  for (auto& [n, level] : levels_) level->advance();
}

Timeline* Stage::timeline(uint64_t id) {
  // The remembered pointer is reused only while timelines_gone reads as it did at the lookup;
  // without that check it could outlive its timeline.
  if (id == last_id_ && last_gone_ == context_.timelines_gone && last_) return last_;
  auto it = context_.timelines.find(id);
  if (it == context_.timelines.end()) return nullptr;
  last_id_ = id;
  last_ = it->second;
  last_gone_ = context_.timelines_gone;
  return last_;
}

// The order of the queues here is the order the scripts run in. Emptying them means a script is
// handed out once: after take_placement_events(), this returns just what the other two queues
// hold, plus anything queued since.
std::vector<FrameScript> Stage::take_scripts() {
  std::vector<FrameScript> out;
  for (auto* queue : {&context_.placement_events, &context_.construct_events, &context_.enter_frame_events, &context_.scripts}) {
    out.insert(out.end(), queue->begin(), queue->end());
    queue->clear();
  }
  return out;
}

std::vector<FrameScript> Stage::take_placement_events() {
  std::vector<FrameScript> out;
  for (auto* queue : {&context_.placement_events, &context_.construct_events}) {
    out.insert(out.end(), queue->begin(), queue->end());
    queue->clear();
  }
  return out;
}

render::IntRect Stage::draw(render::Frame& out, int width, int height, const DrawSettings& settings) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) {
    out.resize(0, 0);
    // Forgetting the buffer makes the next call copy the whole picture, even if a new allocation
    // lands at the same address.
    last_out_ = nullptr;
    return {};
  }
  const render::Affine to_device = show_all(movie_.header.stage, width, height);
  library_.begin_frame();
  Scene scene = collect_scene(*root_, to_device * to_affine(root_->placement()->matrix), library_, to_device.a);
  for (const auto& [n, level] : levels_)
    append_scene(scene, collect_scene(*level, to_device * to_affine(level->placement()->matrix), library_, to_device.a));
  const render::IntRect whole{0, 0, width, height};
  auto same_box = [](const std::optional<TwipsBox>& a, const std::optional<TwipsBox>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->x0 == b->x0 && a->y0 == b->y0 && a->x1 == b->x1 && a->y1 == b->y1));
  };
  // The focus frame is not part of the scene, so changed_area() cannot see it move and it is
  // compared here. A kept scene with needs_full has had its items cleared and cannot be compared
  // either.
  bool full = cache_.width != width || cache_.height != height || !(settings == cached_settings_) ||
              scene.needs_full || cached_scene_.needs_full || !same_box(focus_frame_, drawn_focus_frame_);
  drawn_focus_frame_ = focus_frame_;
  if (cache_.width != width || cache_.height != height) cache_.resize(width, height);
  render::IntRect area = full ? whole : changed_area(cached_scene_, scene).intersect(whole);
  if (!area.empty()) redraw(area, scene, to_device, settings);
  // A scene redrawn whole next time anyway need not be kept.
  if (scene.needs_full) scene.items.clear();
  cached_scene_ = std::move(scene);
  cached_settings_ = settings;
  // This is tested before out is resized, as resizing may replace its pixels.
  const bool same_out = out.width == width && out.height == height &&
                        out.pixels.size() == cache_.pixels.size() && out.pixels.data() == last_out_;
  if (out.width != width || out.height != height) out.resize(width, height);
  last_out_ = out.pixels.data();
  // A different buffer gets the whole picture even when nothing had to be redrawn.
  if (!same_out) {
    std::copy(cache_.pixels.begin(), cache_.pixels.end(), out.pixels.begin());
    return whole;
  }
  if (area.empty()) return {};
  for (int y = area.y0; y < area.y1; ++y) {
    const size_t row = size_t(y) * size_t(width);
    std::copy(cache_.pixels.begin() + row + area.x0, cache_.pixels.begin() + row + area.x1,
              out.pixels.begin() + row + area.x0);
  }
  return area;
}

namespace {

// A band is worth a thread of its own from this many rows and pixels on: below, handing it
// over costs more than drawing it.
constexpr int kMinBandRows = 16;
constexpr int64_t kMinBandPixels = 32 * 1024;

}  // namespace

void Stage::set_threads(int threads) {
  // The request is clamped before comparing, so asking for 0 threads keeps a pool of one.
  if (pool_ && pool_->threads() == std::clamp(threads, 1, base::kMaxThreads)) return;
  pool_ = std::make_unique<base::WorkerPool>(threads);
}

void Stage::redraw(const render::IntRect& area, const Scene& scene,
                   const render::Affine& to_device, const DrawSettings& settings) {
  render::Canvas canvas = render::canvas_of(cache_);
  // The stage's own rectangle on the canvas: content outside it stays background.
  const swf::Rect& r = movie_.header.stage;
  render::Point p0 = to_device.apply({float(r.x_min.value), float(r.y_min.value)});
  render::Point p1 = to_device.apply({float(r.x_max.value), float(r.y_max.value)});
  render::IntRect stage_area{int(std::lround(p0.x)), int(std::lround(p0.y)),
                             int(std::lround(p1.x)), int(std::lround(p1.y))};
  if (r.width().value <= 0 || r.height().value <= 0) stage_area = area;  // no stage: no edge

  // Bands of whole rows, each drawn by its own Drawer with the whole scene clipped to it: no
  // pixel depends on another band's, so the bands may run side by side.
  const int rows = area.y1 - area.y0;
  const int64_t pixels = int64_t(rows) * (area.x1 - area.x0);
  // A 640 x 480 area has 307200 pixels, which allows 9 bands by pixels and 30 by rows, so 8
  // threads give 8 bands. A 100 x 100 area comes to 0 by pixels and is raised to 1.
  int count = std::max(1, std::min({pool_->threads(), rows / kMinBandRows,
                                    static_cast<int>(pixels / kMinBandPixels)}));
  if (frame_period_.count() > 0 && ns_per_pixel_ > 0) {
    // At 200 ns a pixel, 307200 pixels take 61.4 ms; with a 40 ms period the target is 20 ms, so
    // 3.07 is rounded up to 4 bands. Before the first measurement the limit above stands.
    const double wanted = ns_per_pixel_ * double(pixels) / (double(frame_period_.count()) / 2);
    count = std::clamp(static_cast<int>(std::ceil(wanted)), 1, count);
  }
  while (bands_.size() < size_t(count)) bands_.push_back(std::make_unique<Band>());
  const uint32_t background = settings.background.value_or(background_);
  pool_->run(count, [&](int i) {
    Band& band = *bands_[size_t(i)];
    const auto started = std::chrono::steady_clock::now();
    // The destructor takes the time, so a band that returns early is measured too.
    struct Timed {
      Band& band;
      std::chrono::steady_clock::time_point started;
      ~Timed() { band.spent = std::chrono::steady_clock::now() - started; }
    } timed{band, started};
    band.spent = {};
    // Both edges come from the same formula, so neighbouring bands meet without gap or overlap: 50
    // rows in 3 bands split at 16 and 33.
    const render::IntRect rows_of_band{area.x0, area.y0 + int(int64_t(rows) * i / count), area.x1,
                                       area.y0 + int(int64_t(rows) * (i + 1) / count)};
    // Clearing comes before the clip test, so the margins around the stage get the background too.
    band.renderer.clear(canvas, background, rows_of_band);
    DrawTarget t;
    t.renderer = &band.renderer;
    t.canvas = canvas;
    t.quality = settings.quality;
    t.sampling = settings.sampling;
    t.clip = stage_area.intersect(rows_of_band);
    if (t.clip->empty()) return;
    // With several bands, this passes on the clip a single band would have had.
    if (count > 1) t.whole = stage_area.intersect(area);
    t.device_pixels_per_twip = to_device.a;
    t.library = &library_;
    t.mask_pool = &band.mask_pool;
    t.layer_pool = &band.layer_pool;
    Drawer(t).draw(scene);
  });
  // What the bands took together: more bands cost a little more than one would, and that
  // counts against taking more.
  std::chrono::nanoseconds spent{0};
  // The sum stops at count because bands_ may hold more from an earlier frame, with old times in
  // them.
  for (int i = 0; i < count; ++i) spent += std::chrono::duration_cast<std::chrono::nanoseconds>(bands_[size_t(i)]->spent);
  if (pixels > 0) ns_per_pixel_ = double(spent.count()) / double(pixels);
  if (focus_frame_) {
    // The ring between the box and the box kFocusFrameWidth inside it (even-odd), over every
    // band at once.
    const TwipsBox& b = *focus_frame_;
    // The width is held to half the box: one 80 twips wide and 100 high gets 40 instead of 60, and
    // the inner box shrinks to no width instead of turning inside out.
    const float w = std::min({kFocusFrameWidth, (b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2});
    std::vector<render::Edge> edges;
    for (const TwipsBox& ring : {b, TwipsBox{b.x0 + w, b.y0 + w, b.x1 - w, b.y1 - w}}) {
      const render::Point p[4] = {{ring.x0, ring.y0}, {ring.x1, ring.y0}, {ring.x1, ring.y1}, {ring.x0, ring.y1}};
      for (int i = 0; i < 4; ++i) edges.push_back(render::Edge::line(p[i], p[(i + 1) % 4], 0, 1));
    }
    const render::Paint paint[] = {render::SolidPaint{0xffffff00u}};
    render::DrawOptions o;
    o.transform = to_device;
    o.quality = settings.quality;
    o.clip = stage_area.intersect(area);
    // The bands have finished by now, so the first one's renderer is free to use. Painting within
    // the redrawn area restores the part of an unmoved ring that the bands cleared.
    if (!o.clip->empty()) bands_[0]->renderer.fill(canvas, edges, paint, o);
  }
}

}  // namespace vantorel::player::stage
