#include "player/input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "player/avm1/convert.h"
#include "player/avm1/sound_host.h"
#include "player/stage/damage.h"
#include "player/stage/drawing.h"

namespace vantorel::player {

namespace {

using avm1::ClipId;
using stage::ButtonCharacter;
using stage::DisplayObject;
using stage::Timeline;

constexpr double kTwips = 20;
// Focus changes a script may leave for after it (a loop of setFocus calls keeps the first).
constexpr size_t kMaxLater = 1024;

// onClipEvent flags of the mouse transitions (CLIPEVENTFLAGS).
constexpr uint32_t kClipPress = 1u << 10;
constexpr uint32_t kClipRelease = 1u << 11;
constexpr uint32_t kClipReleaseOutside = 1u << 12;
constexpr uint32_t kClipRollOver = 1u << 13;
constexpr uint32_t kClipRollOut = 1u << 14;
constexpr uint32_t kClipDragOver = 1u << 15;
constexpr uint32_t kClipDragOut = 1u << 16;
constexpr uint32_t kClipMouseTransitions = 0x1fc00;

// BUTTONCONDACTION's condition bits (the first two bytes of a record, little-endian).
constexpr uint16_t kCondIdleToOverUp = 1u << 0;
constexpr uint16_t kCondOverUpToIdle = 1u << 1;
constexpr uint16_t kCondOverUpToOverDown = 1u << 2;
constexpr uint16_t kCondOverDownToOverUp = 1u << 3;
constexpr uint16_t kCondOverDownToOutDown = 1u << 4;
constexpr uint16_t kCondOutDownToOverDown = 1u << 5;
constexpr uint16_t kCondOutDownToIdle = 1u << 6;

// The handler methods a clip may have for the mouse transitions.
constexpr std::string_view kMouseMethods[] = {"onRollOver", "onRollOut", "onPress", "onRelease",
                                              "onReleaseOutside", "onDragOver", "onDragOut"};

Input::Map map_of(const swf::Matrix& m) {
  return {m.a.to_double(), m.b.to_double(), m.c.to_double(), m.d.to_double(), double(m.tx.value),
          double(m.ty.value)};
}

// The key code a button's keyPress condition and onClipEvent(keyPress) give a key: a
// printable character is itself, the keys that type none have small codes of their own.
int key_press_code(int code, uint32_t character) {
  if (character >= 32 && character <= 126) return static_cast<int>(character);
  switch (code) {
    case 37: return 1;   // left
    case 39: return 2;   // right
    case 36: return 3;   // home
    case 35: return 4;   // end
    case 45: return 5;   // insert
    case 46: return 6;   // delete
    case 8: return 8;    // backspace
    case 13: return 13;  // enter
    case 38: return 14;  // up
    case 40: return 15;  // down
    case 33: return 16;  // page up
    case 34: return 17;  // page down
    case 9: return 18;   // tab
    case 27: return 19;  // escape
    default: return 0;
  }
}

// One BUTTONCONDACTION record: its conditions and its actions.
struct CondAction {
  uint16_t conditions = 0;
  std::span<const uint8_t> actions;
};

// The records of a DefineButton2's action list; a DefineButton's one list runs on release.
// A record whose size points past the list ends it.
std::vector<CondAction> cond_actions(const swf::DefineButton& b) {
  std::vector<CondAction> out;
  std::span<const uint8_t> bytes(b.actions);
  if (b.version < 2) {
    if (!bytes.empty()) out.push_back({kCondOverDownToOverUp, bytes});
    return out;
  }
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    size_t size = bytes[at] | (bytes[at + 1] << 8);
    uint16_t cond = static_cast<uint16_t>(bytes[at + 2] | (bytes[at + 3] << 8));
    size_t end = size == 0 ? bytes.size() : std::min(bytes.size(), at + size);
    if (end < at + 4) break;
    out.push_back({cond, bytes.subspan(at + 4, end - at - 4)});
    if (size == 0) break;
    at += size;
  }
  return out;
}

// Whether (x, y), in the shape's twips, lies inside one of its fills: a ray to the right
// crosses the edges bounding a fill style an odd number of times (curves are followed in
// short lines).
bool inside_fills(const stage::ShapeGeometry& g, double x, double y) {
  if (g.empty || x < g.x0 || x > g.x1 || y < g.y0 || y > g.y1) return false;
  for (const stage::LayerGeometry& layer : g.layers) {
    std::vector<uint32_t> crossings(layer.fill_count + 1, 0);
    auto cross = [&](render::Point a, render::Point b, const render::Edge& e) {
      if ((a.y > y) == (b.y > y)) return;
      double at = a.x + (y - a.y) * (b.x - a.x) / (double(b.y) - a.y);
      if (at <= x) return;
      if (e.fill0 <= layer.fill_count) ++crossings[e.fill0];
      if (e.fill1 <= layer.fill_count) ++crossings[e.fill1];
    };
    for (const render::Edge& e : layer.fill_edges) {
      if (e.fill0 == e.fill1) continue;
      if (!e.curve) {
        cross(e.from, e.to, e);
        continue;
      }
      constexpr int kSteps = 8;
      render::Point last = e.from;
      for (int i = 1; i <= kSteps; ++i) {
        float t = float(i) / kSteps, u = 1 - t;
        render::Point p{u * u * e.from.x + 2 * u * t * e.control.x + t * t * e.to.x,
                        u * u * e.from.y + 2 * u * t * e.control.y + t * t * e.to.y};
        cross(last, p, e);
        last = p;
      }
    }
    for (uint32_t n = 1; n <= layer.fill_count; ++n)
      if (crossings[n] % 2 == 1) return true;
  }
  return false;
}

}  // namespace

// A tabIndex as Tab orders by it: the value as a 32-bit integer, -1 (and what is not a
// number) counting as none.
std::optional<int32_t> Input::tab_index(const avm1::Value& v) const {
  if (v.is_undefined()) return std::nullopt;
  double n = vm_.to_number(v);
  if (std::isnan(n)) return std::nullopt;
  int32_t i = avm1::to_int32(n);
  if (i == -1) return std::nullopt;
  return i;
}

namespace {

const ButtonCharacter* button_of(const stage::Library& library, const DisplayObject& obj) {
  const stage::Character* ch = library.find(obj.place.character_id);
  return ch ? std::get_if<ButtonCharacter>(ch) : nullptr;
}

}  // namespace

Input::Map Input::Map::operator*(const Map& f) const {
  return {a * f.a + c * f.b, b * f.a + d * f.b, a * f.c + c * f.d, b * f.c + d * f.d,
          a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
}

Input::Map Input::Map::inverse() const {
  double det = a * d - b * c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return {0, 0, 0, 0, 1e12, 1e12};
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

void Input::Map::apply(double x, double y, double& ox, double& oy) const {
  ox = a * x + c * y + tx;
  oy = b * x + d * y + ty;
}

// What is kept per clip goes with the clips: a movie making and dropping clips for hours
// does not grow it.
template <typename V>
void Input::forget_gone(std::unordered_map<ClipId, V>& per_clip) {
  if (per_clip.size() < 256) return;
  std::erase_if(per_clip, [&](const auto& entry) { return !stage_.timeline(entry.first) && !stage_.text_field(entry.first); });
}

// ---- what scripts ask ----

bool Input::key_toggled(int code) {
  auto it = presses_.find(code);
  return it != presses_.end() && it->second % 2 == 1;
}

Input::Map Input::world(const Timeline& t) const {
  Map m;
  int guard = 0;
  for (const Timeline* cur = &t; cur && guard < 1000; cur = cur->parent(), ++guard) {
    const stage::Placement* place = const_cast<Timeline*>(cur)->placement();
    if (!place) break;
    m = map_of(place->matrix) * m;
  }
  return m;
}

std::pair<double, double> Input::pointer_in(ClipId clip) {
  Timeline* t = stage_.timeline(clip);
  if (!t) return {0, 0};
  Map m = world(*t);
  // Flash measures from the clip's origin put on a whole pixel, and gives the pointer in whole
  // twips; a clip scaled to nothing has no inside, and gets the pointer in twentieths.
  if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12) return {std::round(x_ / kTwips) / kTwips, std::round(y_ / kTwips) / kTwips};
  m.tx = std::round(m.tx / kTwips) * kTwips;
  m.ty = std::round(m.ty / kTwips) * kTwips;
  double x = 0, y = 0;
  m.inverse().apply(x_, y_, x, y);
  return {std::round(x) / kTwips, std::round(y) / kTwips};
}

bool Input::is_button(ClipId clip) const {
  Timeline* t = stage_.timeline(clip);
  const DisplayObject* obj = t ? t->display_object() : nullptr;
  return obj && button_of(stage_.library(), *obj);
}

Input::Dragged Input::dragged(ClipId clip) const {
  if (Timeline* t = stage_.timeline(clip)) {
    if (t->parent() && t->display_object()) return {t->parent(), t->placement()};
    return {};
  }
  // A text field is dragged as a clip is.
  stage::TextField* f = stage_.text_field(clip);
  stage::DisplayObject* obj = f && f->parent() ? f->parent()->object_of(f) : nullptr;
  return obj ? Dragged{f->parent(), &obj->place} : Dragged{};
}

void Input::start_drag(ClipId clip, bool lock_center, std::optional<avm1::DragBounds> bounds) {
  Dragged what = dragged(clip);
  if (!what.place) return;
  Drag d;
  d.clip = clip;
  d.bounds = bounds;
  if (!lock_center) {
    double px = 0, py = 0;
    world(*what.parent).inverse().apply(x_, y_, px, py);
    d.dx = double(what.place->matrix.tx.value) - px;
    d.dy = double(what.place->matrix.ty.value) - py;
  }
  drag_ = d;
  follow_drag();
}

void Input::stop_drag() {
  if (!drag_) return;
  follow_drag();
  drag_.reset();
}

ClipId Input::drop_target(ClipId clip) {
  auto it = drop_targets_.find(clip);
  return it != drop_targets_.end() && stage_.timeline(it->second) ? it->second : 0;
}

ClipId Input::focus() { return stage_.timeline(focus_) || stage_.text_field(focus_) ? focus_ : 0; }

bool Input::focusable(ClipId clip) const {
  // Any text field takes it.
  if (stage_.text_field(clip)) return true;
  Timeline* t = stage_.timeline(clip);
  if (!t || t->retired()) return false;
  if (is_button(clip)) return true;
  avm1::Object* o = vm_.clip_object(clip);
  return o && (vm_.to_boolean(vm_.get(o, "focusEnabled")) || handles_mouse(*t));
}

void Input::hidden(ClipId clip) {
  ClipId f = focus();
  if (!f) return;
  const stage::TextField* field = stage_.text_field(f);
  const Timeline* t = field ? field->parent() : stage_.timeline(f);
  bool inside = f == clip;
  for (int guard = 0; t && !inside && guard < 1000; t = t->parent(), ++guard) inside = t->id() == clip;
  if (!inside) return;
  focus_by_key_ = false;
  move_focus(0);
}

bool Input::set_focus(ClipId clip) {
  if (clip && !focusable(clip)) return false;
  // A button (or a clip acting as one) a script focuses is rolled over as Tab would, once the
  // script is done, and the one it leaves rolled out; again on each call.
  ClipId old = focus();
  auto queue = [&](ClipId c, Transition tr) {
    if (later_.size() < kMaxLater) later_.push_back({c, tr});
  };
  if (focus_by_key_ && old && acts_as_button(old)) queue(old, Transition::RollOut);
  focus_by_key_ = clip && acts_as_button(clip);
  if (focus_by_key_) queue(clip, Transition::RollOver);
  move_focus(clip);
  if (stage_.text_field(clip)) select_all_of(clip);
  return true;
}

void Input::move_focus(ClipId clip) {
  ClipId old = focus();
  if (old == clip) return;
  focus_ = clip;
  sel_begin_ = sel_end_ = caret_ = 0;
  // The handlers hear of the change before the new field has a selection.
  moving_focus_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{moving_focus_};
  avm1::Object* old_obj = old ? vm_.clip_object(old) : nullptr;
  avm1::Object* new_obj = clip ? vm_.clip_object(clip) : nullptr;
  avm1::Value old_v = old_obj ? avm1::Value(old_obj) : avm1::Value::null();
  avm1::Value new_v = new_obj ? avm1::Value(new_obj) : avm1::Value::null();
  if (old_obj) vm_.call(vm_.get(old_obj, "onKillFocus"), old_v, std::span<const avm1::Value>(&new_v, 1));
  if (new_obj) vm_.call(vm_.get(new_obj, "onSetFocus"), new_v, std::span<const avm1::Value>(&old_v, 1));
  avm1::Value selection = vm_.get(vm_.global, "Selection");
  avm1::Value args[] = {avm1::Value("onSetFocus"), old_v, new_v};
  vm_.call(vm_.get_member(selection, "broadcastMessage"), selection, args);
}

// ---- hit testing ----

bool Input::enabled(const Timeline& t) const {
  avm1::Object* o = vm_.clip_object(t.id());
  if (!o) return false;
  avm1::Value v = vm_.get(o, "enabled");
  return v.is_undefined() || vm_.to_boolean(v);
}

bool Input::acts_as_button(ClipId clip) const {
  Timeline* t = stage_.timeline(clip);
  return t && (is_button(clip) || handles_mouse(*t));
}

bool Input::tracks_as_menu(ClipId clip) const {
  Timeline* t = stage_.timeline(clip);
  const DisplayObject* obj = t ? t->display_object() : nullptr;
  avm1::Object* o = obj ? vm_.clip_object(clip) : nullptr;
  if (!o) return false;
  avm1::Value v = vm_.get(o, "trackAsMenu");
  if (!v.is_undefined()) return vm_.to_boolean(v);
  const ButtonCharacter* b = button_of(stage_.library(), *obj);
  return b && b->tag && b->tag->track_as_menu;
}

bool Input::handles_mouse(const Timeline& t) const {
  if (const auto& h = t.handlers()) {
    for (const swf::ClipEventHandler& e : *h)
      if (e.events & kClipMouseTransitions) return true;
  }
  avm1::Object* o = vm_.clip_object(t.id());
  if (!o) return false;
  for (std::string_view m : kMouseMethods) {
    avm1::Object* f = vm_.get(o, m).as_object();
    if (f && f->kind() == avm1::Object::Kind::Function) return true;
  }
  return false;
}

// Whether the pointer lies inside what the object draws (a shape's or a script's drawing's
// fills; the bounds of anything else), m being its map to the stage.
bool Input::inside(const DisplayObject& obj, const Map& m) const {
  if (obj.sprite) {
    // What scripts drew lies beneath the children.
    if (const stage::Drawing* d = obj.sprite->drawing(); d && !d->empty()) {
      double x = 0, y = 0;
      m.inverse().apply(x_, y_, x, y);
      if (inside_fills(d->geometry(), x, y)) return true;
    }
    for (const auto& [depth, child] : obj.sprite->display_list()) {
      if (child.place.clip_depth > 0) continue;
      if (inside(child, m * map_of(child.place.matrix))) return true;
    }
    return false;
  }
  double x = 0, y = 0;
  m.inverse().apply(x_, y_, x, y);
  const stage::Character* ch = stage_.library().find(obj.place.character_id);
  if (auto* shape = ch ? std::get_if<stage::ShapeCharacter>(ch) : nullptr) return inside_fills(shape->geometry, x, y);
  stage::TwipsBox box;
  if (!stage::object_bounds(obj, stage_.library(), box)) return false;
  return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1;
}

bool Input::inside_button(const DisplayObject& obj, const Map& m) const {
  const ButtonCharacter* b = button_of(stage_.library(), obj);
  if (!b || !b->tag) return false;
  for (const swf::ButtonRecord& r : b->tag->records) {
    if (!r.hit_test) continue;
    DisplayObject part;
    part.place.character_id = r.character_id;
    if (inside(part, m * map_of(r.matrix))) return true;
  }
  return false;
}

ClipId Input::target_at(const Timeline& t, const Map& m) const {
  const auto& list = t.display_list();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const DisplayObject& obj = it->second;
    if (!obj.sprite || !obj.place.visible || obj.place.clip_depth > 0) continue;
    Map here = m * map_of(obj.place.matrix);
    const Timeline& child = *obj.sprite;
    // A disabled one stays under the pointer while it is there but never comes under it.
    bool takes = child.id() == hovered_ || enabled(child);
    if (button_of(stage_.library(), obj)) {
      if (!takes) continue;
      // A button among the shown state's parts takes the pointer before the one that shows it.
      if (ClipId inner = target_at(child, here)) return inner;
      if (inside_button(obj, here)) return child.id();
      continue;
    }
    if (handles_mouse(child)) {
      if (!takes) continue;
      // A hitArea clip stands in for the clip's own drawing.
      avm1::Object* o = vm_.clip_object(child.id());
      avm1::ClipObject* area = o ? vm_.as_clip(vm_.get(o, "hitArea")) : nullptr;
      Timeline* at = area ? stage_.timeline(area->id) : nullptr;
      bool hit = at && at->display_object() ? inside(*at->display_object(), world(*at)) : inside(obj, here);
      if (hit) return child.id();
      continue;
    }
    if (ClipId inner = target_at(child, here)) return inner;
  }
  return 0;
}

ClipId Input::clip_under(const Timeline& t, const Map& m, ClipId skip) const {
  const auto& list = t.display_list();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const DisplayObject& obj = it->second;
    if (!obj.sprite || !obj.place.visible || obj.place.clip_depth > 0 || obj.sprite->id() == skip) continue;
    Map here = m * map_of(obj.place.matrix);
    if (!inside(obj, here)) continue;
    ClipId inner = clip_under(*obj.sprite, here, skip);
    return inner ? inner : obj.sprite->id();
  }
  return 0;
}

// ---- events ----

void Input::fire(ClipId target, Transition tr) {
  Timeline* t = stage_.timeline(target);
  const DisplayObject* obj = t ? t->display_object() : nullptr;
  // A disabled button or clip keeps the pointer (it does not roll out) but hears nothing.
  if (!obj || !enabled(*t)) return;
  size_t index = static_cast<size_t>(tr);
  if (const ButtonCharacter* b = button_of(stage_.library(), *obj); b && b->tag) {
    static constexpr uint16_t kConditions[] = {kCondIdleToOverUp,      kCondOverUpToIdle,
                                               kCondOverUpToOverDown,  kCondOverDownToOverUp,
                                               kCondOutDownToIdle,     kCondOutDownToOverDown,
                                               kCondOverDownToOutDown};
    ClipId parent = t->parent() ? t->parent()->id() : 0;
    using Change = avm1::SoundHost::ButtonChange;
    // Roll over, roll out, press and release change the state a button sound is for.
    static constexpr Change kSounds[] = {Change::IdleToOver, Change::OverToIdle, Change::OverToDown, Change::DownToOver};
    if (avm1::SoundHost* sounds = vm_.host() ? vm_.host()->sounds() : nullptr; sounds && index < 4)
      sounds->button_changed(target, kSounds[index]);
    for (const CondAction& c : cond_actions(*b->tag)) {
      if ((c.conditions & kConditions[index]) && parent) vm_.run_script(parent, c.actions);
    }
  } else if (const auto& h = t->handlers()) {
    static constexpr uint32_t kEvents[] = {kClipRollOver, kClipRollOut, kClipPress, kClipRelease,
                                           kClipReleaseOutside, kClipDragOver, kClipDragOut};
    for (const swf::ClipEventHandler& e : *h)
      if (e.events & kEvents[index]) vm_.run_script(target, e.actions);
  }
  if (stage_.timeline(target)) vm_.run_event(target, kMouseMethods[index]);
}

void Input::show_state(ClipId target) {
  Timeline* t = stage_.timeline(target);
  const DisplayObject* obj = t ? t->display_object() : nullptr;
  if (!obj || !button_of(stage_.library(), *obj)) return;
  size_t state = ButtonCharacter::kUp;
  if (hovered_ == target) state = pressed_ == target ? ButtonCharacter::kDown : ButtonCharacter::kOver;
  else if (pressed_ == target && !button_down_) state = ButtonCharacter::kUp;
  t->goto_frame(state);
}

void Input::to_every_clip(uint32_t clip_event, std::string_view method) {
  // Gathered first: the handlers may add and remove clips. A clip's children hear it before
  // it does, the topmost first; the root last.
  std::vector<ClipId> clips;
  std::vector<std::pair<const Timeline*, bool>> todo = {{&stage_.root(), false}};
  while (!todo.empty() && clips.size() < stage::StageContext::kMaxObjects) {
    auto [t, expanded] = todo.back();
    todo.pop_back();
    if (expanded) {
      clips.push_back(t->id());
      continue;
    }
    todo.push_back({t, true});
    if (todo.size() > stage::StageContext::kMaxObjects) continue;
    for (const auto& [depth, obj] : t->display_list())
      if (obj.sprite) todo.push_back({obj.sprite.get(), false});
  }
  for (ClipId id : clips) {
    Timeline* t = stage_.timeline(id);
    if (!t || t->retired()) continue;
    if (const auto& h = t->handlers()) {
      for (const swf::ClipEventHandler& e : *h)
        if (e.events & clip_event) vm_.run_script(id, e.actions);
    }
    if (!method.empty() && !is_button(id)) vm_.run_event(id, method);
  }
}

void Input::broadcast(std::string_view broadcaster, std::string_view message) {
  if (vm_.version() < 6) return;
  avm1::Value b = vm_.get(vm_.global, broadcaster);
  avm1::Value fn = vm_.get_member(b, "broadcastMessage");
  avm1::Value name{std::string(message)};
  if (avm1::Object* f = fn.as_object(); f && f->kind() == avm1::Object::Kind::Function)
    vm_.call(fn, b, std::span<const avm1::Value>(&name, 1));
}

bool Input::key_press_actions(int code, uint32_t character) {
  int press = key_press_code(code, character);
  if (press == 0) return false;
  std::vector<ClipId> buttons;
  std::vector<const Timeline*> todo = {&stage_.root()};
  while (!todo.empty() && buttons.size() < stage::StageContext::kMaxObjects) {
    const Timeline* t = todo.back();
    todo.pop_back();
    for (const auto& [depth, obj] : t->display_list()) {
      if (!obj.sprite) continue;
      if (button_of(stage_.library(), obj)) buttons.push_back(obj.sprite->id());
      todo.push_back(obj.sprite.get());
    }
    if (const auto& h = t->handlers()) {
      for (const swf::ClipEventHandler& e : *h)
        if ((e.events & swf::kClipKeyPress) && e.key_code == press) vm_.run_script(t->id(), e.actions);
    }
  }
  // One button takes a key: the first, in display-list order, with a condition for it.
  for (ClipId id : buttons) {
    Timeline* t = stage_.timeline(id);
    const DisplayObject* obj = t ? t->display_object() : nullptr;
    const ButtonCharacter* b = obj ? button_of(stage_.library(), *obj) : nullptr;
    if (!b || !b->tag || !t->parent()) continue;
    bool took = false;
    for (const CondAction& c : cond_actions(*b->tag)) {
      if ((c.conditions >> 9) != press) continue;
      vm_.run_script(t->parent()->id(), c.actions);
      took = true;
    }
    if (took) return true;
  }
  return false;
}

// The objects Tab reaches, in the order the display list holds them (parents before their
// children): buttons unless tabEnabled is false, clips with tabEnabled set or (unless it is
// false) a mouse handler or a tabIndex; tabChildren false hides what a clip holds.
void Input::tab_stops(const Timeline& t, const Map& m, std::vector<TabStop>& out) const {
  for (const auto& [depth, obj] : t.display_list()) {
    if (!obj.place.visible || obj.place.clip_depth > 0 || out.size() >= 10000) continue;
    if (obj.field) {
      // An input field unless tabEnabled says otherwise.
      avm1::Object* o = vm_.clip_object(obj.field->id());
      if (!o) continue;
      avm1::Value enabled_tab = vm_.get(o, "tabEnabled");
      bool stop = enabled_tab.is_undefined() ? !obj.field->definition().read_only : vm_.to_boolean(enabled_tab);
      if (!stop) continue;
      TabStop s;
      s.clip = obj.field->id();
      s.index = tab_index(vm_.get(o, "tabIndex"));
      if (auto box = stage_box(obj.field->id())) s.top = std::round(box->y0), s.left = std::round(box->x0);
      out.push_back(s);
      continue;
    }
    if (!obj.sprite) continue;
    const Timeline& child = *obj.sprite;
    Map here = m * map_of(obj.place.matrix);
    avm1::Object* o = vm_.clip_object(child.id());
    if (!o) continue;
    avm1::Value enabled_tab = vm_.get(o, "tabEnabled");
    avm1::Value index = vm_.get(o, "tabIndex");
    bool button = button_of(stage_.library(), obj) != nullptr;
    bool stop = enabled_tab.is_undefined() ? button || handles_mouse(child) || !index.is_undefined()
                                           : vm_.to_boolean(enabled_tab);
    if (stop) {
      TabStop s;
      s.clip = child.id();
      s.index = tab_index(index);
      if (auto box = stage_box(child.id())) {
        s.top = std::round(box->y0), s.left = std::round(box->x0);
      } else {
        s.top = std::round(here.ty), s.left = std::round(here.tx);
      }
      out.push_back(s);
    }
    if (button) continue;
    avm1::Value children = vm_.get(o, "tabChildren");
    if (children.is_undefined() || vm_.to_boolean(children)) tab_stops(child, here, out);
  }
}

void Input::tab(bool backwards) {
  std::vector<TabStop> stops;
  // The root's tabChildren false leaves Tab nothing to reach.
  avm1::Object* root = vm_.clip_object(stage_.root().id());
  avm1::Value children = root ? vm_.get(root, "tabChildren") : avm1::Value();
  if (children.is_undefined() || vm_.to_boolean(children)) tab_stops(stage_.root(), world(stage_.root()), stops);
  bool custom = std::any_of(stops.begin(), stops.end(), [](const TabStop& s) { return s.index.has_value(); });
  ClipId current = focus();
  ClipId next = 0;
  if (custom) {
    // Only the objects given a tabIndex, by it; equal ones in display-list order.
    std::erase_if(stops, [](const TabStop& s) { return !s.index; });
    std::stable_sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) { return *a.index < *b.index; });
    if (stops.empty()) return;
    auto at = std::find_if(stops.begin(), stops.end(), [&](const TabStop& s) { return s.clip == current; });
    size_t n = stops.size();
    if (at == stops.end()) {
      next = backwards ? stops.back().clip : stops.front().clip;
    } else {
      size_t i = static_cast<size_t>(at - stops.begin());
      next = stops[backwards ? (i + n - 1) % n : (i + 1) % n].clip;
    }
  } else {
    // Row by row from the top, left to right: the first object placed after the focused one,
    // or the first of all; two objects at one place are one stop (the first holds it).
    if (stops.empty()) return;
    auto key_less = [](const TabStop& a, const TabStop& b) {
      return a.top != b.top ? a.top < b.top : a.left < b.left;
    };
    auto at = std::find_if(stops.begin(), stops.end(), [&](const TabStop& s) { return s.clip == current; });
    const TabStop* best = nullptr;
    for (const TabStop& s : stops) {
      if (at != stops.end() && !(backwards ? key_less(s, *at) : key_less(*at, s))) continue;
      if (!best || (backwards ? key_less(*best, s) : key_less(s, *best))) best = &s;
    }
    if (!best) {
      for (const TabStop& s : stops)
        if (!best || (backwards ? key_less(*best, s) : key_less(s, *best))) best = &s;
    }
    next = best->clip;
  }
  if (!next) return;
  if (next == current) {
    focus_by_key_ = true;
    return;
  }
  // A button (or a clip that acts as one) Tab reaches is rolled over as the pointer would,
  // and rolled out when Tab leaves.
  if (focus_by_key_ && acts_as_button(current)) fire(current, Transition::RollOut);
  if (acts_as_button(next)) fire(next, Transition::RollOver);
  move_focus(next);
  focus_by_key_ = true;
}

void Input::window_focus_lost() {
  end_key_focus();
  if (focus()) handle([&] { move_focus(0); });
}

void Input::end_key_focus() {
  if (!std::exchange(focus_by_key_, false)) return;
  ClipId f = focus();
  if (f && acts_as_button(f)) handle([&] { fire(f, Transition::RollOut); });
}

void Input::follow_drag() {
  if (!drag_) return;
  Dragged what = dragged(drag_->clip);
  if (!what.place) {
    drag_.reset();
    return;
  }
  double px = 0, py = 0;
  world(*what.parent).inverse().apply(x_, y_, px, py);
  double x = (px + drag_->dx) / kTwips, y = (py + drag_->dy) / kTwips;
  if (const auto& b = drag_->bounds) {
    x = std::clamp(x, std::min(b->left, b->right), std::max(b->left, b->right));
    y = std::clamp(y, std::min(b->top, b->bottom), std::max(b->top, b->bottom));
  }
  swf::Matrix& m = what.place->matrix;
  m.tx = Twips::from_pixels(x);
  m.ty = Twips::from_pixels(y);
  forget_gone(drop_targets_);
  // The levels lie over the root, the highest on top.
  ClipId under = 0;
  const auto& levels = stage_.levels();
  for (auto it = levels.rbegin(); it != levels.rend() && !under; ++it)
    if (it->second) under = clip_under(*it->second, world(*it->second), drag_->clip);
  if (!under) under = clip_under(stage_.root(), world(stage_.root()), drag_->clip);
  drop_targets_[drag_->clip] = under;
}

void Input::update_hover() {
  ClipId now = target_at(stage_.root(), world(stage_.root()));
  if (now == hovered_) return;
  ClipId was = hovered_;
  hovered_ = now;
  if (button_down_) {
    // Only the pressed one hears of the pointer leaving and coming back, and the menus
    // (trackAsMenu) it passes over.
    if (was && (was == pressed_ || tracks_as_menu(was))) fire(was, Transition::DragOut);
    if (now && (now == pressed_ || tracks_as_menu(now))) fire(now, Transition::DragOver);
    for (ClipId c : {was, now, pressed_}) show_state(c);
    return;
  }
  if (was && stage_.timeline(was)) {
    fire(was, Transition::RollOut);
    show_state(was);
  }
  if (now && stage_.timeline(now)) {
    fire(now, Transition::RollOver);
    show_state(now);
  }
}

void Input::pointer_move(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  x = std::clamp(x, -1e6, 1e6) * kTwips;
  y = std::clamp(y, -1e6, 1e6) * kTwips;
  // A move to where the pointer already is still counts: the handlers hear it.
  pointer_seen_ = true;
  end_key_focus();
  x_ = x;
  y_ = y;
  handle([&] {
    follow_drag();
    to_every_clip(swf::kClipMouseMove, "onMouseMove");
    broadcast("Mouse", "onMouseMove");
    update_hover();
  });
}

void Input::fire_later() {
  // What these handlers queue waits for the next time.
  std::vector<std::pair<ClipId, Transition>> now = std::exchange(later_, {});
  for (const auto& [clip, tr] : now)
    if (stage_.timeline(clip)) fire(clip, tr);
}

void Input::frame_done() {
  if (!later_.empty()) handle([] {});
  if (!pointer_seen_) {
    show_focus_frame();
    return;
  }
  handle([&] { update_hover(); });
}

std::optional<bool> Input::focus_rect(ClipId clip) {
  if (clip == stage_.root().id()) return focus_rect_;
  auto it = focus_rects_.find(clip);
  if (it == focus_rects_.end()) return std::nullopt;
  return it->second;
}

void Input::set_focus_rect(ClipId clip, std::optional<bool> shown) {
  if (clip == stage_.root().id()) {
    focus_rect_ = shown.value_or(false);
  } else if (shown) {
    forget_gone(focus_rects_);
    focus_rects_[clip] = *shown;
  } else {
    focus_rects_.erase(clip);
  }
}

std::optional<int32_t> Input::tab_index(ClipId clip) {
  auto it = tab_indexes_.find(clip);
  if (it == tab_indexes_.end() || (!stage_.timeline(clip) && !stage_.text_field(clip))) return std::nullopt;
  return it->second;
}

void Input::set_tab_index(ClipId clip, std::optional<int32_t> index) {
  if (!index) {
    tab_indexes_.erase(clip);
    return;
  }
  forget_gone(tab_indexes_);
  tab_indexes_[clip] = *index;
}

// A button's box is its hit area's (none: no box); a clip's, what it draws.
std::optional<stage::TwipsBox> Input::stage_box(ClipId clip) const {
  const Timeline* tp = stage_.timeline(clip);
  const stage::TextField* field = tp ? nullptr : stage_.text_field(clip);
  std::optional<Map> field_map = field ? field_world(*field) : std::nullopt;
  if (field_map) {
    const swf::Rect& r = field->definition().bounds;
    double xs[4] = {double(r.x_min.value), double(r.x_max.value), double(r.x_min.value), double(r.x_max.value)};
    double ys[4] = {double(r.y_min.value), double(r.y_min.value), double(r.y_max.value), double(r.y_max.value)};
    stage::TwipsBox box{1e30f, 1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 4; ++i) {
      double x = 0, y = 0;
      field_map->apply(xs[i], ys[i], x, y);
      box.x0 = std::min(box.x0, float(x)), box.y0 = std::min(box.y0, float(y));
      box.x1 = std::max(box.x1, float(x)), box.y1 = std::max(box.y1, float(y));
    }
    return box;
  }
  if (!tp) return std::nullopt;
  const Timeline& t = *tp;
  const DisplayObject* obj = t.display_object();
  if (!obj || !t.parent()) return std::nullopt;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  auto add = [&](const DisplayObject& part, const Map& m) {
    stage::TwipsBox box;
    if (!stage::object_bounds(part, stage_.library(), box)) return;
    double xs[4] = {box.x0, box.x1, box.x0, box.x1}, ys[4] = {box.y0, box.y0, box.y1, box.y1};
    for (int i = 0; i < 4; ++i) {
      double x = 0, y = 0;
      m.apply(xs[i], ys[i], x, y);
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  };
  Map m = world(t);
  if (const ButtonCharacter* b = button_of(stage_.library(), *obj); b && b->tag) {
    for (const swf::ButtonRecord& r : b->tag->records) {
      if (!r.hit_test) continue;
      DisplayObject part;
      part.place.character_id = r.character_id;
      add(part, m * map_of(r.matrix));
    }
  } else {
    add(*obj, m);
  }
  if (x1 < x0) return std::nullopt;
  return stage::TwipsBox{float(x0), float(y0), float(x1), float(y1)};
}

void Input::show_focus_frame() {
  ClipId f = focus();
  Timeline* t = f && focus_by_key_ ? stage_.timeline(f) : nullptr;
  bool shown = t && t->display_object() && t->display_object()->place.visible &&
               focus_rect(f).value_or(focus_rect_);
  stage_.set_focus_frame(shown ? stage_box(f) : std::nullopt);
}

void Input::pointer_button(bool down, int code) {
  // The primary and secondary buttons end what Tab showed; the middle one does not.
  if (code != 4) end_key_focus();
  if (code != 1) {
    if (down && keys_down_.insert(code).second) ++presses_[code];
    if (!down) keys_down_.erase(code);
    show_focus_frame();
    return;
  }
  if (down == button_down_) return;
  button_down_ = down;
  last_code_ = 1;
  if (down) {
    keys_down_.insert(1);
    ++presses_[1];
  } else {
    keys_down_.erase(1);
  }
  handle([&] {
    to_every_clip(down ? swf::kClipMouseDown : swf::kClipMouseUp, down ? "onMouseDown" : "onMouseUp");
    broadcast("Mouse", down ? "onMouseDown" : "onMouseUp");
    if (down) {
      hovered_ = target_at(stage_.root(), world(stage_.root()));
      // A press on a text field gives it the focus, the caret at its end; one elsewhere (a
      // button or clip included) takes the focus from a field.
      ClipId field = hovered_ ? 0 : field_at(stage_.root(), world(stage_.root()));
      if (field) {
        if (field != focus()) {
          move_focus(field);
          select_all_of(field);
          sel_begin_ = sel_end_;
        }
      } else if (stage_.text_field(focus())) {
        move_focus(0);
      }
      pressed_ = hovered_;
      if (pressed_) {
        fire(pressed_, Transition::Press);
        show_state(pressed_);
      }
      return;
    }
    ClipId pressed = std::exchange(pressed_, 0);
    bool outside = pressed != hovered_;
    if (pressed && stage_.timeline(pressed)) {
      fire(pressed, outside ? Transition::ReleaseOutside : Transition::Release);
      show_state(pressed);
    }
    // A menu is released on even when the press began elsewhere.
    if (outside && hovered_ && tracks_as_menu(hovered_)) {
      fire(hovered_, Transition::Release);
      show_state(hovered_);
      return;
    }
    // Released elsewhere: what the pointer is over now is rolled over.
    if (outside) hovered_ = 0;
    update_hover();
  });
}

void Input::key(int code, uint32_t character, bool down) {
  if (code <= 0 || code > 255) return;
  last_code_ = code;
  last_character_ = character;
  if (down) {
    keys_down_.insert(code);
    ++presses_[code];
  } else {
    keys_down_.erase(code);
  }
  handle([&] {
    // The focused clip or button hears the key first while its focus shows (a text field does
    // not; once the pointer moves, neither), then the clips' handlers and Key's listeners.
    ClipId f = focus();
    if (f && focus_by_key_ && stage_.timeline(f)) vm_.run_event(f, down ? "onKeyDown" : "onKeyUp");
    to_every_clip(down ? swf::kClipKeyDown : swf::kClipKeyUp, "");
    broadcast("Key", down ? "onKeyDown" : "onKeyUp");
    // A key a button's keyPress condition takes does nothing else.
    if (!down || key_press_actions(code, character)) return;
    // Enter and Space click the button (or a clip acting as one) Tab gave the focus to, while
    // _focusrect lets its frame show.
    if ((code == 13 || code == 32) && f && focus_by_key_ && stage_.timeline(f) && acts_as_button(f) &&
        focus_rect(f).value_or(focus_rect_)) {
      fire(f, Transition::Press);
      if (stage_.timeline(f)) fire(f, Transition::Release);
    }
    if (code == 9) tab(key_down(16));
  });
}

}  // namespace vantorel::player
