#include "player/stage/timeline.h"

#include <algorithm>

#include "player/base/ascii.h"
#include "player/stage/filter_records.h"

namespace vantorel::player::stage {

namespace {

// A filter list that does not parse is dropped whole: the object draws unfiltered.
std::shared_ptr<const std::vector<render::filters::Filter>> parsed_filters(const swf::ByteVector& bytes) {
  auto records = swf::parse_filters(bytes);
  if (!records || records->empty()) return nullptr;
  return std::make_shared<const std::vector<render::filters::Filter>>(render_filters(*records));
}

// Applies the fields a PlaceObject carries onto a placement; absent fields keep their value.
void apply_fields(const swf::PlaceObject& p, Placement& to, int version) {
  if (p.character_id) to.character_id = *p.character_id;
  if (p.matrix) to.matrix = *p.matrix;
  if (p.color_transform) to.color = *p.color_transform;
  if (p.ratio) to.ratio = *p.ratio;
  if (p.clip_depth) to.clip_depth = *p.clip_depth;
  if (p.name) to.name = *p.name, to.named = true;
  if (p.visible) to.visible = *p.visible;
  if (p.blend_mode) to.blend = *p.blend_mode;
  if (p.background_color) to.opaque_background = *p.background_color;
  if (p.cache_as_bitmap) to.cache_as_bitmap = *p.cache_as_bitmap;
  if (p.filters) to.filters = parsed_filters(*p.filters);
  if (p.clip_actions) {
    auto handlers = swf::parse_clip_actions(*p.clip_actions, version);
    to.clip_events = handlers.empty() ? nullptr
                                      : std::make_shared<const std::vector<swf::ClipEventHandler>>(std::move(handlers));
  }
}

// Applies what the timeline says of an object's placement, but for the matrix and colours of
// one a script transformed.
void retake(Placement& place, const Placement& timeline) {
  if (!place.script_transformed) {
    place = timeline;
    return;
  }
  swf::Matrix matrix = place.matrix;
  swf::ColorTransform color = place.color;
  place = timeline;
  place.matrix = matrix, place.color = color, place.script_transformed = true;
}

// The depth -> placement map a timeline has at a frame, from its tags alone, with the frame
// that placed each character.
struct Laid {
  Placement place;
  size_t frame = 0;
  // Placed after the first frame and removed again by the frame jumped to: made, then taken
  // off at once to wait for its unload handlers.
  bool removed = false;
};

bool unload_handled(const ClipHandlers& handlers) {
  if (!handlers) return false;
  for (const swf::ClipEventHandler& h : *handlers) {
    if (h.events & swf::kClipUnload) return true;
  }
  return false;
}
using Layout = std::map<Depth, Laid>;

void replay(const swf::PlaceObject& p, size_t frame, Layout& layout, int version) {
  auto it = layout.find(p.depth);
  if (p.move) {
    if (it == layout.end()) return;
    bool new_character = p.character_id && *p.character_id != it->second.place.character_id;
    apply_fields(p, it->second.place, version);
    if (new_character) it->second.frame = frame;
    return;
  }
  if (!p.character_id) return;
  Laid fresh{{}, frame};
  apply_fields(p, fresh.place, version);
  layout[p.depth] = fresh;
}

// Where the depths scripts own begin (their 0).
constexpr Depth kFirstScriptDepth = 16384;

// The frames a ShowFrame ends. Tags after the last one run once, as a frame of their own, and
// a timeline of one such frame stays there rather than going back to its one frame.
size_t shown_frames(const TimelineTags& tags) {
  size_t n = tags.frames.size();
  if (n == 0 || tags.frames.back().empty() || tags.frames.back().back().as<swf::ShowFrame>()) return n;
  return n - 1;
}

}  // namespace

Timeline::Timeline(const TimelineTags* tags, StageContext* context, int nesting, Timeline* parent)
    : tags_(tags), context_(context), nesting_(nesting), parent_(parent), id_(context->next_id++),
      library_(parent ? parent->library_ : context->library),
      version_(parent ? parent->version_ : context->version),
      movie_(parent ? parent->movie_ : nullptr) {
  context_->timelines[id_] = this;
}

Timeline::~Timeline() {
  context_->live_objects -= list_.size();
  // Children go first (the list is cleared before this object goes), then this one.
  list_.clear();
  context_->timelines.erase(id_);
  ++context_->timelines_gone;
}

std::optional<size_t> Timeline::frame_of_label(std::string_view label) const {
  for (size_t f = 0; f < frame_count(); ++f) {
    for (const swf::Tag& tag : tags_->frames[f]) {
      if (auto* l = tag.as<swf::FrameLabel>(); l && equal_ignoring_ascii_case(l->name, label)) return f;
    }
  }
  return std::nullopt;
}

const std::vector<Depth>* Timeline::depths_named(std::string_view name) const {
  if (names_dirty_) {
    names_.clear();
    // Every entry, named or not: a script's text field has a name without being named.
    for (const auto& [depth, obj] : list_) names_[ascii_lower(obj.place.name)].push_back(depth);
    names_dirty_ = false;
  }
  auto it = names_.find(ascii_lower(name));
  return it == names_.end() ? nullptr : &it->second;
}

// A script's new entry at depth joins the index in its place, without a rebuild (a movie that
// makes a thousand clips in a loop looks each one up as it goes); a replaced one is indexed
// anew at the next lookup.
void Timeline::index_name(Depth depth, bool new_entry) {
  if (names_dirty_) return;
  if (!new_entry) {
    names_dirty_ = true;
    return;
  }
  const auto it = list_.find(depth);
  std::vector<Depth>& depths = names_[ascii_lower(it->second.place.name)];
  depths.insert(std::upper_bound(depths.begin(), depths.end(), depth), depth);
}

// Scripts look names up on every variable they read through a clip, so a clip with a
// thousand children finds one through the name index, not by walking them; one lookup
// finds the clip, the text field and the video of a name.
Timeline::Named Timeline::named(std::string_view name, bool case_sensitive) const {
  Named found;
  const std::vector<Depth>* depths = depths_named(name);
  if (!depths) return found;
  auto same = [&](const std::string& own) { return case_sensitive ? own == name : equal_ignoring_ascii_case(own, name); };
  for (Depth depth : *depths) {
    auto it = list_.find(depth);
    if (it == list_.end()) continue;
    const DisplayObject& obj = it->second;
    if (!found.field && obj.field && same(obj.place.name)) found.field = obj.field.get();
    if (!found.video && obj.video && same(obj.place.name)) found.video = obj.video.get();
    if (!found.clip && obj.place.named && same(obj.place.name)) {
      // A named shape or static text stands for the clip holding it.
      const Character* ch = obj.sprite ? nullptr : library_->find(obj.place.character_id);
      if (obj.sprite) {
        found.clip = obj.sprite.get();
      } else if (!(ch && std::holds_alternative<EditTextCharacter>(*ch)) && !obj.video) {
        found.clip = const_cast<Timeline*>(this);
      }
    }
    if (found.clip && found.field && found.video) break;
  }
  return found;
}

Timeline* Timeline::child_named(std::string_view name, bool case_sensitive) const {
  return named(name, case_sensitive).clip;
}

const DisplayObject* Timeline::display_object() const {
  if (!parent_ || retired_) return nullptr;
  return slot_in_parent();
}

// Found by the clip's depth (scripts read a clip's properties through this many times a
// frame, so a walk of a parent with a thousand children would cost a thousand steps each
// time); should the depth not lead to it, by a walk.
const DisplayObject* Timeline::slot_in_parent() const {
  auto it = parent_->list_.find(depth_);
  if (it != parent_->list_.end() && it->second.sprite.get() == this) return &it->second;
  for (const auto& [depth, obj] : parent_->list_) {
    if (obj.sprite.get() == this) return &obj;
  }
  return nullptr;
}

TextField* Timeline::field_named(std::string_view name, bool case_sensitive) const {
  return named(name, case_sensitive).field;
}

VideoObject* Timeline::video_named(std::string_view name, bool case_sensitive) const {
  return named(name, case_sensitive).video;
}

DisplayObject* Timeline::object_of(const VideoObject* video) {
  for (auto& [depth, obj] : list_) {
    if (obj.video.get() == video) return &obj;
  }
  return nullptr;
}

DisplayObject* Timeline::object_of(const TextField* field) {
  for (auto& [depth, obj] : list_) {
    if (obj.field.get() == field) return &obj;
  }
  return nullptr;
}

std::optional<Depth> Timeline::depth_of(const TextField* field) const {
  for (const auto& [depth, obj] : list_) {
    if (obj.field.get() == field) return depth;
  }
  return std::nullopt;
}

TextField* Timeline::add_field(Depth depth, const Placement& place, const swf::DefineEditText& definition) {
  if (!context_->may_create()) return nullptr;
  const bool taken = list_.count(depth) > 0;
  if (!taken && context_->live_objects >= StageContext::kMaxObjects) return nullptr;
  if (!taken) ++context_->live_objects;
  ++context_->created_this_frame;
  DisplayObject& slot = list_[depth];
  retire(slot);  // what was there (a sprite's unload events run)
  slot = DisplayObject{};
  slot.place = place;
  slot.dynamic = true;
  slot.scripted = true;
  slot.field = std::make_unique<TextField>(context_, this, definition);
  index_name(depth, !taken);
  return slot.field.get();
}

bool Timeline::remove_field(const TextField* field) {
  auto it = std::find_if(list_.begin(), list_.end(),
                         [&](const auto& entry) { return entry.second.field.get() == field; });
  if (it == list_.end() || !it->second.dynamic) return false;
  erase(it);
  return true;
}

Placement* Timeline::placement() {
  if (retired_) return &kept_;
  if (!parent_) return &root_place_;
  const DisplayObject* obj = slot_in_parent();
  return obj ? &const_cast<DisplayObject*>(obj)->place : nullptr;
}

Timeline* Timeline::add_clip(Depth depth, const Placement& place) {
  if (!context_->may_create() || nesting_ + 1 >= StageContext::kMaxNesting) return nullptr;
  const TimelineTags* tags = &context_->empty_clip;
  if (place.character_id) {
    const Character* ch = library_->find(place.character_id);
    auto* sprite = ch ? std::get_if<SpriteCharacter>(ch) : nullptr;
    if (!sprite) return nullptr;
    tags = &sprite->timeline;
  }
  auto it = list_.find(depth);
  const bool taken = it != list_.end();
  if (!taken) {
    if (context_->live_objects >= StageContext::kMaxObjects) return nullptr;
    ++context_->live_objects;
    it = list_.emplace(depth, DisplayObject{}).first;
  } else {
    retire(it->second);
  }
  ++context_->created_this_frame;
  DisplayObject obj;
  obj.place = place;
  obj.dynamic = true;
  obj.scripted = true;
  // Made by a script after this frame's advance: the next frame advances it.
  obj.fresh = false;
  obj.sprite = std::make_unique<Timeline>(tags, context_, nesting_ + 1, this);
  obj.sprite->depth_ = depth;
  it->second = std::move(obj);
  index_name(depth, !taken);
  Timeline& t = *it->second.sprite;
  // A copy keeps the original's clip events; a new clip is initialized and loaded once the
  // script that made it has run.
  t.handlers_ = place.clip_events;
  t.queue_handlers(swf::kClipInitialize, context_->scripts);
  t.queue_handlers(swf::kClipConstruct, context_->scripts);
  t.queue_handlers(swf::kClipLoad, context_->scripts);
  context_->scripts.push_back({t.id_, {}, ClipEvent::Load});
  t.enter_first_frame();
  return it->second.sprite.get();
}

bool Timeline::add_bitmap(uint16_t depth, std::shared_ptr<const codec::ScriptBitmap> bitmap,
                          bool smoothing) {
  names_dirty_ = true;
  if (!context_->may_create()) return false;
  auto it = list_.find(depth);
  if (it == list_.end()) {
    if (context_->live_objects >= StageContext::kMaxObjects) return false;
    ++context_->live_objects;
    it = list_.emplace(depth, DisplayObject{}).first;
  } else if (it->second.sprite) {
    retire(it->second);
  }
  ++context_->created_this_frame;
  DisplayObject obj;
  obj.dynamic = true;
  obj.scripted = true;
  obj.bitmap = std::move(bitmap);
  obj.bitmap_smoothing = smoothing;
  it->second = std::move(obj);
  return true;
}

bool Timeline::remove_clip(const Timeline* child) {
  if (!child || child->retired_ || child->parent_ != this) return false;
  auto it = list_.find(child->depth_);
  if (it == list_.end() || it->second.sprite.get() != child) return false;
  // Before SWF 6 a script's onUnload is no handler: the clip goes at once.
  if (version_ < 6 || !linger(it)) erase(it);
  return true;
}

bool Timeline::swap_child(const Timeline* child, Depth to) {
  names_dirty_ = true;
  if (!child || child->retired_ || child->parent_ != this) return false;
  auto from = list_.find(child->depth_);
  if (from == list_.end() || from->second.sprite.get() != child) return false;
  if (from->first == to) return true;
  DisplayObject moving = std::move(from->second);
  moving.dynamic = true;
  auto there = list_.find(to);
  // A clip waiting out its frame after the timeline removed it keeps its place.
  if (there != list_.end() && there->second.sprite && there->second.sprite->lingering_) return false;
  if (there != list_.end()) {
    // What was at the target depth takes the child's old one.
    DisplayObject other = std::move(there->second);
    other.dynamic = true;
    if (other.sprite) other.sprite->depth_ = from->first;
    from->second = std::move(other);
    there->second = std::move(moving);
  } else {
    list_.erase(from);
    there = list_.emplace(to, std::move(moving)).first;
  }
  there->second.sprite->depth_ = to;
  return true;
}

const DisplayObject* Timeline::object_at(Depth depth) const {
  auto it = list_.find(depth);
  return it == list_.end() ? nullptr : &it->second;
}

std::optional<Depth> Timeline::highest_depth() const {
  if (list_.empty()) return std::nullopt;
  return list_.rbegin()->first;
}

void Timeline::queue_init_action(const swf::Tag& tag) {
  auto* init = tag.as<swf::DoInitAction>();
  if (!init) return;
  // Once per sprite, and only for a sprite defined before the tag: one defined later waits
  // for a later DoInitAction, or for a visit to this frame once it is loaded.
  auto& done = context_->initialized;
  const std::pair<const Library*, uint16_t> key{library_, init->sprite_id};
  if (std::find(done.begin(), done.end(), key) != done.end()) return;
  if (!library_->defined_before(init->sprite_id, &tag)) return;
  done.push_back(key);
  // With the initialize events of the clips the frame places, in tag order: both run before
  // the frame's other scripts.
  context_->placement_events.push_back({id_, init->actions});
}

std::vector<std::span<const uint8_t>> Timeline::frame_actions(size_t index) const {
  std::vector<std::span<const uint8_t>> out;
  if (index >= frame_count()) return out;
  for (const swf::Tag& tag : tags_->frames[index]) {
    if (auto* a = tag.as<swf::DoAction>()) out.push_back(a->actions);
  }
  return out;
}

void Timeline::queue_scripts(size_t index) {
  for (const swf::Tag& tag : tags_->frames[index]) {
    queue_init_action(tag);
    if (auto* a = tag.as<swf::DoAction>()) context_->scripts.push_back({id_, a->actions});
  }
}

void Timeline::enter_first_frame() {
  entered_ = true;
  current_ = 0;
  if (frame_count() > 0) run_frame_tags(0);
  // The movie's own timeline is loaded once its first frame's scripts have run.
  if (!parent_ && nesting_ == 0) context_->scripts.push_back({id_, {}, ClipEvent::Load});
  for (auto& [depth, obj] : list_) obj.fresh = false;
}

void Timeline::advance() {
  if (!entered_) {
    enter_first_frame();
    return;
  }
  // Every clip on the stage when the frame begins runs its frame, the newest first and so
  // this timeline last: a clip's frame scripts run before its parent's, and a clip placed
  // or made again meanwhile waits for the next frame. A clip gone meanwhile is skipped.
  std::vector<Timeline*> due;
  collect_clips(due);
  std::sort(due.begin(), due.end(), [](const Timeline* a, const Timeline* b) { return a->id_ > b->id_; });
  std::vector<uint64_t> ids;
  ids.reserve(due.size());
  for (const Timeline* t : due) ids.push_back(t->id_);
  for (uint64_t id : ids) {
    auto it = context_->timelines.find(id);
    if (it != context_->timelines.end() && !it->second->retired_) it->second->advance_own();
  }
  advance_own();
}

void Timeline::collect_clips(std::vector<Timeline*>& out) {
  for (auto& [depth, obj] : list_) {
    obj.fresh = false;
    if (!obj.sprite || obj.sprite->retired_) continue;
    // A clip a movie was just loaded into shows that movie's first frame now.
    if (!obj.sprite->entered_ && !obj.sprite->shows_movie_) continue;
    out.push_back(obj.sprite.get());
    obj.sprite->collect_clips(out);
  }
}

void Timeline::advance_own() {
  if (!entered_) {
    enter_first_frame();
    return;
  }
  // Every timeline already on the stage gets its enterFrame event, stopped or not, before
  // its frame's scripts.
  size_t n = frame_count();
  if (n > 1 && playing_) {
    if (current_ + 1 < n) {
      ++current_;
      run_frame_tags(current_);
    } else if (shown_frames(*tags_) > 1) {
      rebuild_to(0);
    }
  }
  queue_handlers(swf::kClipEnterFrame, context_->enter_frame_events);
  context_->enter_frame_events.push_back({id_, {}, ClipEvent::EnterFrame});
}

void Timeline::goto_numbered(int frame, bool play, bool with_scripts) {
  if (frame < 1 || static_cast<size_t>(frame) > frame_count()) return;
  playing_ = play;
  goto_frame(static_cast<size_t>(frame - 1), with_scripts);
}

void Timeline::goto_frame(size_t index, bool with_scripts) {
  size_t n = frame_count();
  if (n == 0) return;
  if (index >= n) index = n - 1;
  if (!entered_) enter_first_frame();
  if (index == current_) return;
  if (index < current_) {
    rebuild_to(index, with_scripts);
  } else {
    while (current_ < index) {
      ++current_;
      run_frame_tags(current_, with_scripts && current_ == index);
    }
  }
  for (auto& [depth, obj] : list_) obj.fresh = false;
}

void Timeline::queue_sounds(size_t index) {
  for (const swf::Tag& tag : tags_->frames[index]) {
    if (!tag.as<swf::StartSound>() && !tag.as<swf::SoundStreamBlock>()) continue;
    if (context_->sound_cues.size() >= StageContext::kMaxSoundCues) return;
    context_->sound_cues.push_back({this, tags_, &tag});
  }
}

void Timeline::run_frame_tags(size_t index, bool with_scripts) {
  // DoInitAction with the placements' initialize events, also when a goto passes the frame;
  // DoAction in tag order among the placements, so the first frame's scripts of a clip placed before a DoAction run before it.
  if (with_scripts) queue_sounds(index);
  const std::span<const swf::Tag> frame = tags_->frames[index];
  for (const swf::Tag& tag : frame) {
    if (auto* a = tag.as<swf::DoAction>()) {
      if (with_scripts) context_->scripts.push_back({id_, a->actions});
    } else if (auto* p = tag.as<swf::PlaceObject>()) {
      place(*p);
    } else if (auto* r = tag.as<swf::RemoveObject>()) {
      remove(r->depth);
    } else {
      // Even in a frame a goto passes over.
      queue_init_action(tag);
    }
  }
  // The movie's own frames load as its timeline reaches them.
  library_->reach(frame.data() + frame.size());
}

DisplayObject Timeline::make_object(const Placement& p, Depth depth) {
  DisplayObject obj;
  obj.place = p;
  obj.fresh = true;
  obj.place_frame = current_;
  ++context_->created_this_frame;
  const Character* ch = library_->find(p.character_id);
  const TimelineTags* tags = nullptr;
  if (auto* sprite = ch ? std::get_if<SpriteCharacter>(ch) : nullptr) tags = &sprite->timeline;
  auto* button = ch ? std::get_if<ButtonCharacter>(ch) : nullptr;
  if (button) tags = &button->timeline;
  if (auto* field = ch ? std::get_if<EditTextCharacter>(ch) : nullptr)
    obj.field = std::make_unique<TextField>(context_, this, *field->tag);
  if (ch && std::holds_alternative<VideoCharacter>(*ch)) obj.video = std::make_unique<VideoObject>(context_, this);
  bool scriptable = tags || (ch && std::holds_alternative<EditTextCharacter>(*ch));
  if (scriptable && !p.named) {
    obj.place.name = "instance" + std::to_string(context_->next_instance++);
    obj.place.named = true;
  }
  if (tags && nesting_ + 1 < StageContext::kMaxNesting) {
    obj.sprite = std::make_unique<Timeline>(tags, context_, nesting_ + 1, this);
    Timeline& t = *obj.sprite;
    t.depth_ = depth;
    // A button's frames are its states: it shows the up state until the pointer comes.
    if (button) t.stop();
    t.handlers_ = p.clip_events;
    // A clip placed by its parent's frame: initialize and construct before the frame's
    // scripts, load before its first frame's; its first enterFrame is the next frame's.
    t.queue_handlers(swf::kClipInitialize, context_->placement_events);
    t.queue_handlers(swf::kClipConstruct, context_->construct_events);
    // Then its class's constructor, when scripts registered one.
    context_->construct_events.push_back({t.id_, {}, ClipEvent::Construct});
    t.queue_handlers(swf::kClipLoad, context_->scripts);
    context_->scripts.push_back({t.id_, {}, ClipEvent::Load});
    t.enter_first_frame();
  }
  return obj;
}

void Timeline::queue_handlers(uint32_t event, std::vector<FrameScript>& to) const {
  if (!handlers_) return;
  for (const swf::ClipEventHandler& h : *handlers_) {
    if (h.events & event) to.push_back({id_, h.actions});
  }
}

void Timeline::queue_unload(bool removed) {
  if (parent_ && !retired_) {
    if (Placement* p = placement()) kept_ = *p;
    if (removed) depth_ = -depth_ - 1;
  }
  retired_ = true;
  for (auto& [depth, obj] : list_) {
    if (obj.sprite) obj.sprite->queue_unload(false);
  }
  size_t first = context_->scripts.size();
  queue_handlers(swf::kClipUnload, context_->scripts);
  for (size_t i = first; i < context_->scripts.size(); ++i) context_->scripts[i].unload = true;
  context_->scripts.push_back({id_, {}, ClipEvent::Unload});
}

void Timeline::retire(DisplayObject& obj) {
  if (!obj.sprite) return;
  if (!obj.sprite->retired_) obj.sprite->queue_unload();
  context_->unloaded.push_back(std::move(obj.sprite));
}

void Timeline::erase(std::map<Depth, DisplayObject>::iterator it) {
  if (!names_dirty_) {
    // Kept up to date rather than rebuilt: a movie removing one of a thousand clips a frame
    // would otherwise index all of them again each time.
    auto entry = names_.find(ascii_lower(it->second.place.name));
    if (entry == names_.end()) {
      names_dirty_ = true;
    } else {
      std::erase(entry->second, it->first);
      if (entry->second.empty()) names_.erase(entry);
    }
  }
  retire(it->second);
  list_.erase(it);
  --context_->live_objects;
}

void Timeline::place(const swf::PlaceObject& p) {
  names_dirty_ = true;
  auto it = list_.find(p.depth);
  if (it != list_.end() && it->second.dynamic) return;
  if (p.move) {
    if (it == list_.end()) return;
    Placement& cur = it->second.place;
    bool new_character = p.character_id && *p.character_id != cur.character_id;
    // A move keeps the instance's name, even one that replaces its character, and a
    // script-transformed instance keeps its matrix and colours.
    std::string name = cur.name;
    bool named = cur.named;
    const swf::Matrix matrix = cur.matrix;
    const swf::ColorTransform color = cur.color;
    apply_fields(p, cur, version_);
    cur.name = std::move(name);
    cur.named = named;
    if (cur.script_transformed) cur.matrix = matrix, cur.color = color;
    // Replacing the character keeps the placement but starts the new character afresh.
    if (new_character && context_->may_create()) {
      retire(it->second);
      it->second = make_object(cur, p.depth);
    }
    return;
  }
  if (!p.character_id || !context_->may_create()) return;
  Placement fresh;
  apply_fields(p, fresh, version_);
  if (it != list_.end()) {
    retire(it->second);
    it->second = make_object(fresh, p.depth);
    return;
  }
  if (context_->live_objects >= StageContext::kMaxObjects) return;
  ++context_->live_objects;
  list_.emplace(p.depth, make_object(fresh, p.depth));
}

void Timeline::remove(Depth depth) {
  names_dirty_ = true;
  auto it = list_.find(depth);
  if (it == list_.end()) return;
  if (!linger(it)) erase(it);
}

bool Timeline::linger(std::map<Depth, DisplayObject>::iterator it) {
  const Depth depth = it->first;
  Timeline* clip = it->second.sprite.get();
  Depth waits_at = -depth - 1;
  if (!clip || depth <= 0 || list_.count(waits_at) || !clip->has_unload_handler()) return false;
  names_dirty_ = true;
  // It stays where scripts can find it, at its negative depth, until the next frame.
  clip->queue_unload();
  clip->lingering_ = true;
  DisplayObject obj = std::move(it->second);
  list_.erase(it);
  obj.dynamic = true;
  list_.emplace(waits_at, std::move(obj));
  context_->lingering.push_back({id_, waits_at});
  return true;
}

void Timeline::drop_lingering(StageContext& context) {
  for (auto [parent, depth] : std::exchange(context.lingering, {})) {
    auto t = context.timelines.find(parent);
    if (t == context.timelines.end()) continue;
    auto it = t->second->list_.find(depth);
    if (it != t->second->list_.end() && it->second.sprite && it->second.sprite->lingering_) t->second->erase(it);
  }
}

bool Timeline::has_unload_handler() const {
  if (handlers_) {
    for (const swf::ClipEventHandler& h : *handlers_) {
      if (h.events & swf::kClipUnload) return true;
    }
  }
  if (context_->unload_watched && context_->unload_watched(id_)) return true;
  for (const auto& [depth, obj] : list_) {
    if (obj.sprite && obj.sprite->has_unload_handler()) return true;
  }
  return false;
}

// Jumping back: the display list becomes what the tags of frames 0..index build. An object
// placed by then whose depth holds the same character afterwards is kept (with the new
// placement), so a sprite there keeps its own frame; everything else is removed or started
// anew.
void Timeline::rebuild_to(size_t index, bool with_scripts) {
  names_dirty_ = true;
  if (with_scripts) {
    queue_scripts(index);
    queue_sounds(index);
  } else {
    for (const swf::Tag& tag : tags_->frames[index]) queue_init_action(tag);
  }
  Layout layout;
  for (size_t f = 0; f <= index; ++f) {
    for (const swf::Tag& tag : tags_->frames[f]) {
      if (auto* p = tag.as<swf::PlaceObject>()) {
        replay(*p, f, layout, version_);
      } else if (auto* r = tag.as<swf::RemoveObject>()) {
        // Flash starts again from the first frame's list and takes the later frames' tags
        // as placements to make: a clip placed after the first frame and removed by the
        // frame jumped to is made and removed again when it has unload handlers, which then
        // run; anything else removed is not made.
        auto laid = layout.find(r->depth);
        if (laid == layout.end()) continue;
        if (laid->second.frame > 0 && unload_handled(laid->second.place.clip_events)) {
          laid->second.removed = true;
        } else {
          layout.erase(laid);
        }
      }
    }
  }
  for (auto it = list_.begin(); it != list_.end();) {
    auto target = layout.find(it->first);
    if (target != layout.end() && target->second.removed) target = layout.end();
    // What scripts made or moved stays where scripts own the depths (0 and up as they
    // count). Among the timeline's depths what they made goes unless the timeline has its
    // character there, and what they moved stays if the first frame placed it or the timeline
    // has something at the depth it is at now.
    const DisplayObject& obj = it->second;
    bool lingers = obj.sprite && obj.sprite->lingering_;
    bool matches = target != layout.end() && target->second.place.character_id == obj.place.character_id &&
                   obj.place_frame <= target->second.frame;
    if (!obj.dynamic && target != layout.end()) {
      // The timeline's own objects: Flash takes the one at the depth for the one the frame
      // places when their ratios agree (authoring tools number instances by it), a sprite
      // even of another character.
      const Placement& want = target->second.place;
      const Character* ch = library_->find(want.character_id);
      bool sprites = obj.sprite && ch && std::holds_alternative<SpriteCharacter>(*ch);
      matches = want.ratio == obj.place.ratio && (want.character_id == obj.place.character_id || sprites);
    }
    bool moved = obj.dynamic && !obj.scripted && (obj.place_frame == 0 || target != layout.end());
    // The timeline's own objects at scripts' depths stay too, where the frame places nothing.
    bool script_depth = it->first >= kFirstScriptDepth && (obj.dynamic || target == layout.end());
    bool keep = lingers || script_depth || moved || matches;
    if (keep) {
      if (!it->second.dynamic && target != layout.end()) {
        // The name given when it was made stays (instanceN included), and so does what it shows.
        std::string name = std::move(it->second.place.name);
        bool named = it->second.place.named;
        uint16_t character = it->second.place.character_id;
        retake(it->second.place, target->second.place);
        it->second.place.character_id = character;
        if (named || !it->second.place.named) it->second.place.name = std::move(name), it->second.place.named = named;
      }
      ++it;
    } else {
      // A clip with unload handlers waits for them at its negative depth, as when a frame
      // removes it.
      auto next = std::next(it);
      remove(it->first);
      it = next;
    }
  }
  current_ = index;
  for (const auto& [depth, laid] : layout) {
    if (list_.count(depth)) continue;
    if (context_->live_objects >= StageContext::kMaxObjects || !context_->may_create()) break;
    ++context_->live_objects;
    auto it = list_.emplace(depth, make_object(laid.place, depth)).first;
    it->second.place_frame = laid.frame;
    if (laid.removed) {
      if (it->second.sprite) it->second.sprite->remade_to_unload_ = true;
      remove(depth);
    }
  }
}

}  // namespace vantorel::player::stage
