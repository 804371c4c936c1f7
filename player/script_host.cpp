#include "player/script_host.h"

#include "player/avm1/builtins/builtins.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/limits.h"
#include "player/stage/damage.h"

namespace vantorel::player {

namespace {

// Trace output kept between two reads; a movie that prints more loses the rest.
constexpr size_t kMaxTraceBytes = 16u << 20;

// A multiplier scripts set (_alpha, Color's percentages) as Flash stores it: 8.8 bits that wrap
// (an _alpha of 12800 reads back as -12800); NaN and infinities are 0.
Fixed8 wrapped_fixed8(double v) {
  if (!std::isfinite(v)) return Fixed8(0);
  double raw = std::fmod(std::trunc(v * 256), 65536.0);
  return Fixed8(static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(raw) & 0xffff)));
}

bool declares_network(const swf::Movie& movie) {
  for (const swf::Tag& tag : movie.tags)
    if (auto* a = tag.as<swf::FileAttributes>()) return a->use_network;
  return false;
}

}  // namespace

std::pair<double, double> ScriptHost::stage_size() {
  // A movie loaded in place of the stage's own brings its stage size.
  const stage::LoadedMovie* replaced = stage_.root().loaded_movie();
  const bool own = replaced && replaced->movie.header.stage.width().value > 0;
  const swf::Rect& r = own ? replaced->movie.header.stage : stage_.movie().header.stage;
  return {r.width().to_pixels(), r.height().to_pixels()};
}

avm1::ClipColor ScriptHost::color_transform(avm1::ClipId clip) {
  stage::Placement* place = placement_of(clip);
  if (!place) return {};
  const swf::ColorTransform& c = place->color;
  return {c.mult_r.to_double() * 100, c.mult_g.to_double() * 100, c.mult_b.to_double() * 100,
          c.mult_a.to_double() * 100, double(c.add_r), double(c.add_g), double(c.add_b), double(c.add_a)};
}

void ScriptHost::set_color_transform(avm1::ClipId clip, const avm1::ClipColor& in) {
  stage::Placement* place = placement_of(clip);
  if (!place) return;
  auto mult = [](double percent) { return wrapped_fixed8(percent / 100); };
  auto add = [](double v) {
    return std::isnan(v) ? int16_t{0} : static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
  };
  place->script_transformed = true;
  swf::ColorTransform& c = place->color;
  c.mult_r = mult(in.ra);
  c.mult_g = mult(in.ga);
  c.mult_b = mult(in.ba);
  c.mult_a = mult(in.aa);
  c.add_r = add(in.rb);
  c.add_g = add(in.gb);
  c.add_b = add(in.bb);
  c.add_a = add(in.ab);
}

namespace {

// The frames scripts count: what the timeline declares, except that a movie whose header
// declares none has the frames its tags make.
size_t declared_frames(const stage::Timeline& t) {
  size_t declared = t.declared_frames();
  return declared == 0 && !t.parent() ? t.frame_count() : declared;
}

}  // namespace

ScriptHost::ScriptHost(stage::Stage& stage, std::string folder)
    : stage_(stage),
      display_(stage),
      drawing_(stage),
      fields_(stage),
      files_(std::move(folder), stage.movie().header.file_length, declares_network(stage.movie())),
      geom_(stage),
      levels_(stage),
      videos_(stage) {}

avm1::ClipId ScriptHost::root() { return stage_.root().id(); }

stage::DisplayObject* ScriptHost::field_object(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  return f && f->parent() ? f->parent()->object_of(f) : nullptr;
}

// A text field's _x and _y are where its box begins, which its bounds may put off its origin
// (twips).
std::pair<double, double> ScriptHost::field_origin(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return {0, 0};
  f->character(stage_.library());  // a field that sizes itself has its box once laid out
  const swf::Rect& b = f->definition().bounds;
  return {b.x_min.value, b.y_min.value};
}

stage::Placement* ScriptHost::placement_of(avm1::ClipId id) {
  if (stage::Timeline* t = stage_.timeline(id)) return t->placement();
  stage::DisplayObject* obj = field_object(id);
  if (!obj) obj = video_entry(stage_, id);
  return obj ? &obj->place : nullptr;
}

bool ScriptHost::exists(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return field_object(clip) != nullptr || video_entry(stage_, clip) != nullptr;
  return !t->retired() || t->lingering() || clip == unloading;
}

avm1::ClipId ScriptHost::parent(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) {
    stage::TextField* f = stage_.text_field(clip);
    if (stage::VideoObject* v = f ? nullptr : stage_.video_object(clip)) return v->parent()->id();
    return f && f->parent() ? f->parent()->id() : 0;
  }
  return t->parent() ? t->parent()->id() : 0;
}

avm1::ClipId ScriptHost::child(avm1::ClipId clip, std::string_view name, bool case_sensitive) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return 0;
  stage::Timeline::Named found = t->named(name, case_sensitive);
  return found.clip ? found.clip->id() : found.field ? found.field->id() : found.video ? found.video->id() : 0;
}

std::string ScriptHost::name(avm1::ClipId clip) {
  stage::Placement* p = placement_of(clip);
  return p ? p->name : "";
}

int ScriptHost::current_frame(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  // Frames past the declared count (tags after the last ShowFrame) read as the last one.
  return t ? static_cast<int>(std::min(t->current_frame() + 1, declared_frames(*t))) : 0;
}

int ScriptHost::total_frames(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  return t ? static_cast<int>(declared_frames(*t)) : 0;
}

std::optional<int> ScriptHost::frame_of_label(avm1::ClipId clip, std::string_view label) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return std::nullopt;
  auto f = t->frame_of_label(label);
  if (!f) return std::nullopt;
  return static_cast<int>(*f) + 1;
}

void ScriptHost::play(avm1::ClipId clip) {
  if (stage::Timeline* t = stage_.timeline(clip)) t->play();
}

void ScriptHost::stop(avm1::ClipId clip) {
  if (stage::Timeline* t = stage_.timeline(clip)) t->stop();
}

void ScriptHost::goto_frame(avm1::ClipId clip, int frame, bool play) {
  if (stage::Timeline* t = stage_.timeline(clip)) t->goto_numbered(frame, play, true);
}

namespace {

// Scripts' depths run from -16384 to 2130690044 (the stage's 0 to 2130706428); a clip made
// outside them is not made.
constexpr stage::Depth kLowestDepth = 0;
constexpr stage::Depth kHighestDepth = 2130706428;

bool script_reachable(int depth) { return depth >= kLowestDepth && depth <= kHighestDepth; }

}  // namespace

avm1::ClipId ScriptHost::create_clip(avm1::ClipId parent, std::string_view name, int depth,
                                     std::string_view symbol) {
  stage::Timeline* t = stage_.timeline(parent);
  if (!t) return 0;
  stage::Placement place;
  if (!symbol.empty()) {
    // The symbols of the movie the clip is part of, as far as its frames have loaded.
    auto id = t->library().exported_by_now(symbol);
    if (!id) return 0;
    place.character_id = *id;
  }
  place.name = std::string(name);
  place.named = true;
  if (!script_reachable(depth)) return 0;
  stage::Timeline* c = t->add_clip(depth, place);
  return c ? c->id() : 0;
}

avm1::ClipId ScriptHost::duplicate_clip(avm1::ClipId clip, std::string_view name, int depth) {
  if (stage::TextField* f = stage_.text_field(clip)) return duplicate_field(*f, name, depth);
  stage::Timeline* t = stage_.timeline(clip);
  stage::Placement* from = t ? t->placement() : nullptr;
  if (!from || !t->parent() || t->retired() || !script_reachable(depth)) return 0;
  stage::Placement place = *from;
  place.name = std::string(name);
  place.named = true;
  stage::Timeline* c = t->parent()->add_clip(depth, place);
  if (c) copy_drawing(stage_, clip, c->id());
  return c ? c->id() : 0;
}

// A copy of a field beside it: placed as it is, made anew of the definition it was placed with
// (what scripts changed of its text, format and box stays behind).
avm1::ClipId ScriptHost::duplicate_field(stage::TextField& f, std::string_view name, int depth) {
  stage::DisplayObject* from = field_object(f.id());
  if (!from) return 0;
  stage::Placement place = from->place;
  place.name = std::string(name);
  if (!script_reachable(depth)) return 0;
  stage::TextField* copy = f.parent()->add_field(depth, place, f.original());
  return copy ? copy->id() : 0;
}

// Scripts remove clips at their own depths (0 and up, as scripts count) only: what the
// timeline placed stays unless a script moved it there.
void ScriptHost::remove_clip(avm1::ClipId clip) {
  auto removable = [](stage::Depth depth) { return depth >= 16384 && depth < 2130706416; };
  if (stage::TextField* f = stage_.text_field(clip)) {
    // A text field too, once it stands at such a depth (a script moved it there).
    if (f->parent() && removable(f->parent()->depth_of(f).value_or(0))) f->parent()->remove_field(f);
    return;
  }
  stage::Timeline* t = stage_.timeline(clip);
  if (!t || !t->parent() || t->retired()) return;
  if (!removable(t->depth())) return;
  t->parent()->remove_clip(t);
}

int ScriptHost::depth(avm1::ClipId clip) {
  if (stage::TextField* f = stage_.text_field(clip))
    return f->parent() ? f->parent()->depth_of(f).value_or(0) : 0;
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return 0;
  // A level lies at the depth of its number.
  if (!t->parent()) return stage_.level_of(*t).value_or(0);
  return t->depth();
}

// The clip's extent in its parent's pixels (what _width and _height measure); 0 x 0 when it
// draws nothing.
void ScriptHost::extent(avm1::ClipId clip, double& width, double& height) {
  width = height = 0;
  stage::Timeline* t = stage_.timeline(clip);
  const stage::DisplayObject* obj = t ? t->display_object() : field_object(clip);
  stage::TwipsBox box;
  stage::Library& library = t && t->parent() ? t->parent()->library() : stage_.library();
  if (!obj || !stage::object_bounds(*obj, library, box)) return;
  const swf::Matrix& m = obj->place.matrix;
  double a = m.a.to_double(), b = m.b.to_double(), c = m.c.to_double(), d = m.d.to_double();
  double xs[4] = {box.x0, box.x1, box.x0, box.x1}, ys[4] = {box.y0, box.y0, box.y1, box.y1};
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  // Flash measures between the corners put on whole twips of the parent.
  for (int i = 0; i < 4; ++i) {
    double x = std::round(a * xs[i] + c * ys[i] + m.tx.value), y = std::round(b * xs[i] + d * ys[i] + m.ty.value);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  width = (x1 - x0) / Twips::kPerPixel;
  height = (y1 - y0) / Twips::kPerPixel;
}

double ScriptHost::get_property(avm1::ClipId clip, avm1::ClipProperty p) {
  // Clips and text fields share one run of ids: a clip found is no field.
  stage::Timeline* t = stage_.timeline(clip);
  stage::Placement* place = t ? t->placement() : placement_of(clip);
  swf::Matrix m = place ? place->matrix : swf::Matrix{};
  double width = 0, height = 0;
  if (p == avm1::ClipProperty::Width || p == avm1::ClipProperty::Height) extent(clip, width, height);
  switch (p) {
    case avm1::ClipProperty::Width: return width;
    case avm1::ClipProperty::Height: return height;
    // Added in twips: a place and a box each in whole twips read as one number of pixels.
    case avm1::ClipProperty::X: return (double(m.tx.value) + (t ? 0 : field_origin(clip).first)) / 20;
    case avm1::ClipProperty::Y: return (double(m.ty.value) + (t ? 0 : field_origin(clip).second)) / 20;
    case avm1::ClipProperty::XScale: return geom_.parts(clip, m).x_scale;
    case avm1::ClipProperty::YScale: return geom_.parts(clip, m).y_scale;
    case avm1::ClipProperty::Rotation: return geom_.parts(clip, m).rotation;
    case avm1::ClipProperty::Alpha: return place ? place->color.mult_a.to_double() * 100 : 100;
    case avm1::ClipProperty::Visible: return !place || place->visible ? 1 : 0;
    case avm1::ClipProperty::Quality: return quality_;
    case avm1::ClipProperty::SoundBufTime: return sound_buffer_time_;
    case avm1::ClipProperty::XMouse: return input_ ? input_->pointer_in(clip).first : 0;
    case avm1::ClipProperty::YMouse: return input_ ? input_->pointer_in(clip).second : 0;
    default: return 0;
  }
}

void ScriptHost::set_property(avm1::ClipId clip, avm1::ClipProperty p, double value) {
  // The movie's own, whatever clip they are set on.
  if (p == avm1::ClipProperty::Quality) {
    quality_ = std::clamp(static_cast<int>(value), 0, 3);
    return;
  }
  if (p == avm1::ClipProperty::SoundBufTime) {
    sound_buffer_time_ = value;
    return;
  }
  stage::Timeline* t = stage_.timeline(clip);
  stage::Placement* place = t ? t->placement() : placement_of(clip);
  if (!place || std::isnan(value)) return;
  if (p != avm1::ClipProperty::Visible) place->script_transformed = true;
  // An endless position is the farthest a twip coordinate reaches.
  if (std::isinf(value) && (p == avm1::ClipProperty::X || p == avm1::ClipProperty::Y)) {
    (p == avm1::ClipProperty::X ? place->matrix.tx : place->matrix.ty) = Twips(std::numeric_limits<int32_t>::min());
    return;
  }
  // An endless scale or rotation is kept (the matrix holds what it can of it), an endless
  // opacity is none; an endless size changes nothing.
  if (std::isinf(value) && (p == avm1::ClipProperty::Width || p == avm1::ClipProperty::Height)) return;
  // A text field's width and height are its box's, in its own pixels: it grows, not scales.
  stage::TextField* field = t ? nullptr : stage_.text_field(clip);
  if (field && (p == avm1::ClipProperty::Width || p == avm1::ClipProperty::Height)) {
    swf::Rect& b = field->edit().bounds;
    const int32_t size = std::clamp(Twips::from_pixels(value).value, 0, 100000000);
    if (p == avm1::ClipProperty::Width) {
      b.x_max = Twips(b.x_min.value + size);
    } else {
      b.y_max = Twips(b.y_min.value + size);
    }
    field->changed();
    return;
  }
  swf::Matrix& m = place->matrix;
  // Only a change of scale, size or turn needs the matrix taken apart.
  const bool moves = p == avm1::ClipProperty::X || p == avm1::ClipProperty::Y;
  const bool shapes = !moves && p != avm1::ClipProperty::Alpha && p != avm1::ClipProperty::Visible;
  ScriptGeom::Parts parts = shapes ? geom_.parts(clip, m) : ScriptGeom::Parts{};
  double width = 0, height = 0;
  if (p == avm1::ClipProperty::Width || p == avm1::ClipProperty::Height) extent(clip, width, height);
  switch (p) {
    // A new width or height scales the clip along that axis; scaled to nothing, it takes the
    // scale that gives its own drawing that size. A clip that draws nothing there has no
    // scale left: its matrix is 0 (what it draws later is not seen until sized again).
    case avm1::ClipProperty::Width:
    case avm1::ClipProperty::Height: {
      const bool across = p == avm1::ClipProperty::Width;
      const double extent = across ? width : height;
      double& scale = across ? parts.x_scale : parts.y_scale;
      auto own = geom_.own_bounds(clip);
      const double own_extent = !own || own->empty ? 0 : std::round((across ? own->x1 - own->x0 : own->y1 - own->y0) * 20) / 20;
      if (extent > 0) {
        scale = scale * value / extent;
      } else if (own_extent > 0) {
        scale = value / own_extent * 100;
      } else {
        parts.x_scale = parts.y_scale = std::nan("");
      }
      geom_.set_parts(clip, m, parts);
      break;
    }
    case avm1::ClipProperty::X: m.tx = Twips::from_pixels(value - (t ? 0 : field_origin(clip).first) / 20); break;
    case avm1::ClipProperty::Y: m.ty = Twips::from_pixels(value - (t ? 0 : field_origin(clip).second) / 20); break;
    case avm1::ClipProperty::XScale:
      parts.x_scale = value;
      geom_.set_parts(clip, m, parts);
      break;
    case avm1::ClipProperty::YScale:
      parts.y_scale = value;
      geom_.set_parts(clip, m, parts);
      break;
    case avm1::ClipProperty::Rotation: {
      // Kept between -180 and 180 (an endless turn is no number).
      double turn = std::fmod(value, 360);
      parts.rotation = turn > 180 ? turn - 360 : turn < -180 ? turn + 360 : turn;
      geom_.set_parts(clip, m, parts);
      break;
    }
    case avm1::ClipProperty::Alpha: place->color.mult_a = wrapped_fixed8(value / 100); break;
    case avm1::ClipProperty::Visible: place->visible = value != 0; break;
    default: break;
  }
}

Scripts::Scripts(stage::Stage& stage, std::string folder) : stage_(stage), host_(stage, std::move(folder)) {
  vm_ = std::make_unique<avm1::Vm>(stage.movie().header.version, &host_);
  input_ = std::make_unique<Input>(stage, *vm_, [this] { run_pending(); });
  host_.input_ = input_.get();
  host_.on_call_returned = [this] { run_placement_events(); };
  for (const swf::Tag& tag : stage.movie().tags) {
    if (auto* l = tag.as<swf::ScriptLimits>()) {
      vm_->max_depth = std::min<int>(avm1::limits::kMaxRecursion, std::max<int>(1, l->max_recursion_depth));
    }
  }
  vm_->on_trace = [this](const std::string& line) {
    if (trace_bytes_ > kMaxTraceBytes) return;
    trace_bytes_ += line.size() + 1;
    trace_.push_back(line);
  };
  stage.set_unload_watch([this](uint64_t clip) {
    avm1::Object* o = vm_->clip_object(clip);
    return o && vm_->has(o, "onUnload");
  });
  vm_->on_note = [this](const std::string& line) {
    if (notes_.size() < 1000) notes_.push_back(line);
  };
}

void Scripts::fix_clock(double utc_ms, double offset_minutes) {
  host_.clock_ = avm1::fixed_clock(utc_ms, offset_minutes);
  fixed_clock_ = true;
}

void Scripts::run_queued() {
  vm_->begin_frame();
  if (host_.sound_host) avm1::builtins::complete_sounds(*vm_, host_.sound_host->take_finished());
  double rate = stage_.movie().header.frame_rate.to_double();
  auto period = static_cast<int64_t>(std::lround(1000.0 / (rate > 0 ? rate : 12.0)));
  ++frames_run_;
  // A fixed clock: getTimer reads the frames played so far, this one included.
  if (fixed_clock_)
    vm_->started = std::chrono::steady_clock::now() - std::chrono::milliseconds(period * static_cast<int64_t>(frames_run_));
  // Fields the frame placed give their variables their text before any script runs.
  avm1::builtins::sync_text_fields(*vm_);
  run_pending();
  // What loads asked for this frame arrives once its scripts have run, before the next.
  vm_->run_deferred();
  // The movie's clock moves one frame period until the next frame: the timers due by then
  // run, and what the calls of one due time queued (a goto's frame scripts, a new clip's
  // onLoad) runs after them.
  vm_->run_timers(period, [this] { run_pending(); });
  avm1::builtins::sync_text_fields(*vm_);
  input_->frame_done();
}

void Scripts::run_pending() {
  size_t ran = 0;
  // The initialize and construct events of the clips a script's goto places run as soon as
  // that script ends, before the scripts that were already waiting; the rest of what it
  // queued waits for those.
  std::deque<stage::FrameScript> queue;
  auto take = [&](bool all) {
    std::vector<stage::FrameScript> more = all ? stage_.take_scripts() : stage_.take_placement_events();
    queue.insert(queue.begin(), more.begin(), more.end());
  };
  take(true);
  running_queue_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{running_queue_};
  while (!queue.empty() || (take(true), !queue.empty())) {
    const stage::FrameScript s = queue.front();
    queue.pop_front();
    if (++ran > avm1::limits::kMaxScriptsPerFrame) {
      vm_->note("too many frame scripts in one frame; the rest are skipped");
      stage_.take_scripts();
      vm_->collect_if_due();
      return;
    }
    run_one(s);
    take(false);
  }
  vm_->collect_if_due();
}

void Scripts::run_one(const stage::FrameScript& s) {
  stage::Timeline* t = stage_.timeline(s.timeline);
  if (!t) return;
  // A clip taken off the stage is still itself to its own unload events.
  bool unload = s.unload || s.event == stage::ClipEvent::Unload;
  // What a clip queued before something took it off the stage does not run, except the
  // placement events of one a jump back made and removed at once.
  if (t->retired() && !t->remade_to_unload() && !unload) return;
  avm1::ClipId was_unloading = host_.unloading;
  host_.unloading = t->retired() && unload ? s.timeline : 0;
  switch (s.event) {
    case stage::ClipEvent::None: vm_->run_script(s.timeline, s.actions); break;
    case stage::ClipEvent::Unload: vm_->run_event(s.timeline, "onUnload"); break;
    case stage::ClipEvent::EnterFrame: vm_->run_event(s.timeline, "onEnterFrame"); break;
    case stage::ClipEvent::Load: vm_->run_event(s.timeline, "onLoad"); break;
    case stage::ClipEvent::Construct:
      vm_->run_guarded([&] { avm1::builtins::construct_clip(*vm_, s.timeline, avm1::Value()); });
      break;
  }
  host_.unloading = was_unloading;
}

void Scripts::run_placement_events() {
  // Not again from within: what those events' own calls queue waits for the script's end.
  if (placing_ || !running_queue_) return;
  placing_ = true;
  for (const stage::FrameScript& s : stage_.take_placement_events()) run_one(s);
  placing_ = false;
}

std::vector<std::string> Scripts::take_trace() {
  std::vector<std::string> out;
  out.swap(trace_);
  trace_bytes_ = 0;
  return out;
}

std::vector<std::string> Scripts::take_notes() {
  std::vector<std::string> out;
  out.swap(notes_);
  return out;
}

}  // namespace vantorel::player
