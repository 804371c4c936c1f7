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
  if (p.name) to.name = *p.name;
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

// The depth -> placement map a timeline has at a frame, from its tags alone.
using Layout = std::map<uint16_t, Placement>;

void replay(const swf::PlaceObject& p, Layout& layout, int version) {
  auto it = layout.find(p.depth);
  if (p.move) {
    if (it == layout.end()) return;
    apply_fields(p, it->second, version);
    return;
  }
  if (!p.character_id) return;
  Placement fresh;
  apply_fields(p, fresh, version);
  layout[p.depth] = fresh;
}

}  // namespace

Timeline::Timeline(const TimelineTags* tags, StageContext* context, int nesting, Timeline* parent)
    : tags_(tags), context_(context), nesting_(nesting), parent_(parent), id_(context->next_id++) {
  context_->timelines[id_] = this;
}

Timeline::~Timeline() {
  context_->live_objects -= list_.size();
  // Children go first (the list is cleared before this object goes), then this one.
  list_.clear();
  context_->timelines.erase(id_);
}

std::optional<size_t> Timeline::frame_of_label(std::string_view label) const {
  for (size_t f = 0; f < frame_count(); ++f) {
    for (const swf::Tag& tag : tags_->frames[f]) {
      if (auto* l = tag.as<swf::FrameLabel>(); l && equal_ignoring_ascii_case(l->name, label)) return f;
    }
  }
  return std::nullopt;
}

Timeline* Timeline::child_named(std::string_view name, bool case_sensitive) const {
  for (const auto& [depth, obj] : list_) {
    if (!obj.sprite) continue;
    if (case_sensitive ? obj.place.name == name : equal_ignoring_ascii_case(obj.place.name, name)) {
      return obj.sprite.get();
    }
  }
  return nullptr;
}

const DisplayObject* Timeline::display_object() const {
  if (!parent_) return nullptr;
  for (const auto& [depth, obj] : parent_->list_) {
    if (obj.sprite.get() == this) return &obj;
  }
  return nullptr;
}

Placement* Timeline::placement() {
  if (!parent_) return nullptr;
  for (auto& [depth, obj] : parent_->list_) {
    if (obj.sprite.get() == this) return &obj.place;
  }
  return nullptr;
}

Timeline* Timeline::add_clip(uint16_t depth, const Placement& place) {
  if (!context_->may_create() || nesting_ + 1 >= StageContext::kMaxNesting) return nullptr;
  const TimelineTags* tags = &context_->empty_clip;
  if (place.character_id) {
    const Character* ch = context_->library->find(place.character_id);
    auto* sprite = ch ? std::get_if<SpriteCharacter>(ch) : nullptr;
    if (!sprite) return nullptr;
    tags = &sprite->timeline;
  }
  auto it = list_.find(depth);
  if (it == list_.end()) {
    if (context_->live_objects >= StageContext::kMaxObjects) return nullptr;
    ++context_->live_objects;
    it = list_.emplace(depth, DisplayObject{}).first;
  }
  ++context_->created_this_frame;
  DisplayObject obj;
  obj.place = place;
  obj.dynamic = true;
  // Made by a script after this frame's advance: the next frame advances it.
  obj.fresh = false;
  obj.sprite = std::make_unique<Timeline>(tags, context_, nesting_ + 1, this);
  it->second = std::move(obj);
  it->second.sprite->enter_first_frame();
  return it->second.sprite.get();
}

bool Timeline::add_bitmap(uint16_t depth, std::shared_ptr<const codec::ScriptBitmap> bitmap,
                          bool smoothing) {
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
  obj.bitmap = std::move(bitmap);
  obj.bitmap_smoothing = smoothing;
  it->second = std::move(obj);
  return true;
}

bool Timeline::remove_clip(const Timeline* child) {
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if (it->second.sprite.get() != child) continue;
    if (!it->second.dynamic) return false;
    erase(it);
    return true;
  }
  return false;
}

std::optional<uint16_t> Timeline::depth_of(const Timeline* child) const {
  for (const auto& [depth, obj] : list_) {
    if (obj.sprite.get() == child) return depth;
  }
  return std::nullopt;
}

void Timeline::queue_scripts(size_t index) {
  for (const swf::Tag& tag : tags_->frames[index]) {
    auto* init = tag.as<swf::DoInitAction>();
    if (!init) continue;
    auto& done = context_->initialized;
    if (std::find(done.begin(), done.end(), init->sprite_id) != done.end()) continue;
    done.push_back(init->sprite_id);
    context_->scripts.push_back({id_, init->actions});
  }
  for (const swf::Tag& tag : tags_->frames[index]) {
    if (auto* a = tag.as<swf::DoAction>()) context_->scripts.push_back({id_, a->actions});
  }
}

void Timeline::enter_first_frame() {
  entered_ = true;
  current_ = 0;
  if (frame_count() > 0) run_frame_tags(0);
  for (auto& [depth, obj] : list_) obj.fresh = false;
}

void Timeline::advance() {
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
    } else {
      rebuild_to(0);
    }
  }
  advance_children();
  queue_handlers(swf::kClipEnterFrame, context_->enter_frame_events);
  context_->enter_frame_events.push_back({id_, {}, ClipEvent::EnterFrame});
}

void Timeline::goto_frame(size_t index) {
  size_t n = frame_count();
  if (n == 0) return;
  if (index >= n) index = n - 1;
  if (!entered_) enter_first_frame();
  if (index == current_) return;
  if (index < current_) {
    rebuild_to(index);
  } else {
    while (current_ < index) {
      ++current_;
      run_frame_tags(current_, current_ == index);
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
  if (with_scripts) {
    queue_scripts(index);
    queue_sounds(index);
  }
  for (const swf::Tag& tag : tags_->frames[index]) {
    if (auto* p = tag.as<swf::PlaceObject>()) {
      place(*p);
    } else if (auto* r = tag.as<swf::RemoveObject>()) {
      remove(r->depth);
    }
  }
}

void Timeline::advance_children() {
  for (auto& [depth, obj] : list_) {
    if (obj.sprite && !obj.fresh) obj.sprite->advance();
    obj.fresh = false;
  }
}

DisplayObject Timeline::make_object(const Placement& p) {
  DisplayObject obj;
  obj.place = p;
  obj.fresh = true;
  ++context_->created_this_frame;
  const Character* ch = context_->library->find(p.character_id);
  const TimelineTags* tags = nullptr;
  if (auto* sprite = ch ? std::get_if<SpriteCharacter>(ch) : nullptr) tags = &sprite->timeline;
  if (auto* button = ch ? std::get_if<ButtonCharacter>(ch) : nullptr) tags = &button->timeline;
  if (tags && nesting_ + 1 < StageContext::kMaxNesting) {
    obj.sprite = std::make_unique<Timeline>(tags, context_, nesting_ + 1, this);
    Timeline& t = *obj.sprite;
    t.handlers_ = p.clip_events;
    // A clip placed by its parent's frame: initialize and construct before the frame's
    // scripts, load before its first frame's; its first enterFrame is the next frame's.
    t.queue_handlers(swf::kClipInitialize, context_->placement_events);
    t.queue_handlers(swf::kClipConstruct, context_->construct_events);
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

void Timeline::queue_unload() {
  retired_ = true;
  for (auto& [depth, obj] : list_) {
    if (obj.sprite) obj.sprite->queue_unload();
  }
  size_t first = context_->placement_events.size();
  queue_handlers(swf::kClipUnload, context_->placement_events);
  for (size_t i = first; i < context_->placement_events.size(); ++i) context_->placement_events[i].unload = true;
  context_->placement_events.push_back({id_, {}, ClipEvent::Unload});
}

void Timeline::retire(DisplayObject& obj) {
  if (!obj.sprite) return;
  obj.sprite->queue_unload();
  obj.sprite->parent_ = nullptr;
  context_->unloaded.push_back(std::move(obj.sprite));
}

void Timeline::erase(std::map<uint16_t, DisplayObject>::iterator it) {
  retire(it->second);
  list_.erase(it);
  --context_->live_objects;
}

void Timeline::place(const swf::PlaceObject& p) {
  auto it = list_.find(p.depth);
  if (it != list_.end() && it->second.dynamic) return;
  if (p.move) {
    if (it == list_.end()) return;
    Placement& cur = it->second.place;
    bool new_character = p.character_id && *p.character_id != cur.character_id;
    apply_fields(p, cur, context_->version);
    // Replacing the character keeps the placement but starts the new character afresh.
    if (new_character && context_->may_create()) {
      retire(it->second);
      it->second = make_object(cur);
    }
    return;
  }
  if (!p.character_id || !context_->may_create()) return;
  Placement fresh;
  apply_fields(p, fresh, context_->version);
  if (it != list_.end()) {
    retire(it->second);
    it->second = make_object(fresh);
    return;
  }
  if (context_->live_objects >= StageContext::kMaxObjects) return;
  ++context_->live_objects;
  list_.emplace(p.depth, make_object(fresh));
}

void Timeline::remove(uint16_t depth) {
  auto it = list_.find(depth);
  if (it != list_.end() && !it->second.dynamic) erase(it);
}

// Jumping back: the display list becomes what the tags of frames 0..index build. An object
// whose depth holds the same character afterwards is kept (with the new placement), so a
// sprite there keeps its own frame; everything else is removed or started anew.
void Timeline::rebuild_to(size_t index) {
  queue_scripts(index);
  queue_sounds(index);
  Layout layout;
  for (size_t f = 0; f <= index; ++f) {
    for (const swf::Tag& tag : tags_->frames[f]) {
      if (auto* p = tag.as<swf::PlaceObject>()) {
        replay(*p, layout, context_->version);
      } else if (auto* r = tag.as<swf::RemoveObject>()) {
        layout.erase(r->depth);
      }
    }
  }
  for (auto it = list_.begin(); it != list_.end();) {
    auto target = layout.find(it->first);
    bool keep = it->second.dynamic ||
                (target != layout.end() && target->second.character_id == it->second.place.character_id);
    if (keep) {
      if (!it->second.dynamic) it->second.place = target->second;
      ++it;
    } else {
      auto next = std::next(it);
      erase(it);
      it = next;
    }
  }
  for (const auto& [depth, placement] : layout) {
    if (list_.count(depth)) continue;
    if (context_->live_objects >= StageContext::kMaxObjects || !context_->may_create()) break;
    ++context_->live_objects;
    list_.emplace(depth, make_object(placement));
  }
  current_ = index;
}

}  // namespace vantorel::player::stage
