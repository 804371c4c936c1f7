// Timeline control: the SWF 3 frame actions and SWF 4's actions on clips (SetTarget2,
// GotoFrame2, GetProperty, SetProperty, Call, drag and clone). Network actions do nothing: a
// movie has no network.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "player/avm1/actions_url.h"
#include "player/avm1/builtins/builtins.h"
#include "player/avm1/convert.h"
#include "player/avm1/display_host.h"
#include "player/avm1/levels.h"
#include "player/avm1/machine.h"
#include "player/avm1/operators.h"
#include "player/base/ascii.h"
#include "player/base/byte_reader.h"

namespace vantorel::player::avm1 {

namespace {

// A target that names no clip leaves the actions on the root (variables included).
void set_target(Vm& vm, Activation& act, Object* to) {
  act.target = to;
  Object* scope_target = to ? to : root_of(vm, act.base_clip);
  if (!scope_target) scope_target = act.base_clip;
  for (auto it = act.scope.rbegin(); it != act.scope.rend(); ++it) {
    if (it->kind == Scope::Kind::Target) {
      it->object = scope_target;
      return;
    }
  }
}

// The clip an action's target names: a clip itself, anything else read as its path (an
// object's toString is asked, as Flash does, even when no clip answers to it).
Object* target_object(Vm& vm, Activation& act, const Value& target) {
  if (ClipObject* clip = vm.as_clip(target)) return clip;
  return resolve_target(vm, act, vm.to_string(target));
}

// A frame given as an object is read as its string first (toString, not valueOf); a String
// object gives the string it boxes.
Value frame_operand(Vm& vm, const Value& frame) {
  Object* o = frame.as_object();
  if (!o || vm.as_clip(frame)) return frame;
  if (o->kind() == Object::Kind::String) return o->primitive;
  return Value(vm.to_string(frame));
}

// A flag StartDrag pops: an object counts when it equals true (its valueOf is asked, and
// must give 1).
bool flag_operand(Vm& vm, const Value& v) {
  return v.is_object() && !vm.as_clip(v) ? loose_equals(vm, v, Value::boolean(true)) : vm.to_boolean(v);
}

// tellTarget's path is read from the timeline the code belongs to, not from the clip an
// earlier tellTarget went to; an empty path goes back to that timeline.
Object* tell_target_of(Vm& vm, Activation& act, const std::string& path) {
  if (path.empty()) return act.base_clip;
  Object* current = act.target;
  if (act.base_clip) act.target = act.base_clip;
  Object* to = resolve_target(vm, act, path);
  act.target = current;
  return to;
}

// "FSCommand:quit" asks the player to stop the movie; other commands and URLs go nowhere.
void fs_command(Vm& vm, std::string_view url) {
  if (equal_ignoring_ascii_case(url, "fscommand:quit")) vm.quit = true;
}

}  // namespace

void goto_or_last(Vm& vm, ClipObject* clip, int frame, bool play) {
  int total = vm.host()->total_frames(clip->id);
  if (frame < 1) return;
  if (frame <= total) {
    vm.host()->goto_frame(clip->id, frame, play);
    return;
  }
  // Past the end: the last frame, whose DoAction does not run then.
  if (DisplayHost* display = vm.host()->display()) display->goto_last_frame(clip->id, total, play);
}

void goto_frame_value(Vm& vm, Activation& act, ClipObject* clip, Value frame, bool play, int bias,
                      bool method) {
  // The action reads anything but a number or a string as text (undefined, false: labels),
  // an object by toString rather than valueOf, a String object as the string it holds.
  if (!method && !frame.is_number() && !frame.is_string()) {
    Object* o = frame.as_object();
    frame = o && o->primitive.is_string() ? o->primitive : Value(vm.to_string(frame));
  }
  if (frame.is_string()) {
    // "path:frame" names another clip's frame.
    const std::string& s = frame.as_string();
    size_t colon = s.rfind(':');
    if (colon != std::string::npos) {
      clip = vm.as_clip(Value(resolve_target(vm, act, s.substr(0, colon))));
      frame = Value(s.substr(colon + 1));
    }
  }
  if (!clip || !vm.host()->exists(clip->id)) return;
  // The methods read anything but a number as its string: a label or a number in text.
  if (method && !frame.is_number() && !frame.is_string()) {
    if (!frame.as_object()) return;
    frame = Value(vm.to_string(frame));
  }
  double n = frame.is_string() ? string_to_number(frame.as_string(), act.version) : vm.to_number(frame);
  // The action takes a number with a fraction as its text: a label ("4.8").
  if (!method && frame.is_number() && std::isfinite(n) && n != std::trunc(n)) frame = Value(vm.to_string(frame));
  int f = 0;
  if (frame.is_string() && (std::isnan(n) || n != std::trunc(n))) {
    auto at = vm.host()->frame_of_label(clip->id, frame.as_string());
    if (!at) return;
    // A scene's bias counts from the label's frame too.
    f = *at + bias;
  } else {
    // A fraction, NaN or a frame before the first goes nowhere; the action wraps the number
    // as an int. Past the end both go to the last frame.
    if (std::isnan(n) || n != std::trunc(n)) return;
    f = to_int32(n) + bias;
    if (method) {
      // The methods wrap the number as an int, step to a 0-based frame (wrapping too), go
      // nowhere below it and to the last frame beyond.
      int32_t index = static_cast<int32_t>(static_cast<uint32_t>(to_int32(n)) - 1u);
      if (index < 0) return;
      f = index >= 2147483646 ? 2147483647 : index + 1;
    }
  }
  goto_or_last(vm, clip, f, play);
}

namespace {

// Every frame of a movie is loaded before it plays, so a frame waited for is there unless it
// lies past the last frame a movie may have (16000, counting from 0).
constexpr int64_t kLastLoadableFrame = 16000;

// WaitForFrame(2): when the frame is not loaded, the next `skip` actions are passed over.
void skip_unless(bool loaded, const Activation& act, const Action& a, uint8_t skip, Flow& flow) {
  if (loaded) return;
  size_t pc = a.next;
  for (uint8_t i = 0; i < skip; ++i) {
    Action next;
    if (!decode_action(act.code, pc, next)) break;
    pc = next.next;
  }
  flow.kind = Flow::Kind::Jump;
  flow.target = pc;
}

// WaitForFrame2's frame: a whole number is a frame counting from 1, taken in 32 bits (a
// number past them wraps); anything else is a label, and a label the clip lacks waits for
// nothing.
bool frame_value_loaded(const Value& frame) {
  double n = frame.is_number() ? frame.as_number() : std::nan("");
  if (frame.is_string()) {
    const std::string& text = frame.as_string();
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    if (!text.empty() && end && *end == 0) n = parsed;
  }
  if (!std::isfinite(n) || n != std::trunc(n)) return true;
  const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(to_int32(n)) - 1u);
  return index <= kLastLoadableFrame;
}

}  // namespace

bool swf3_action(Vm& vm, Activation& act, const Action& a, Flow& flow) {
  (void)flow;
  switch (a.code) {
    case 0x04:    // NextFrame
    case 0x05: {  // PrevFrame
      if (ClipObject* c = target_clip(vm, act)) {
        int f = vm.host()->current_frame(c->id) + (a.code == 0x04 ? 1 : -1);
        if (f >= 1) vm.host()->goto_frame(c->id, f, false);
      }
      return true;
    }
    case 0x06:  // Play
      if (ClipObject* c = target_clip(vm, act)) vm.host()->play(c->id);
      return true;
    case 0x07:  // Stop
      if (ClipObject* c = target_clip(vm, act)) vm.host()->stop(c->id);
      return true;
    case 0x09:  // StopSounds
      if (SoundHost* sounds = vm.host() ? vm.host()->sounds() : nullptr) sounds->stop(std::nullopt, 0);
      return true;
    case 0x08:  // ToggleQuality
      return true;
    case 0x28:  // EndDrag
      builtins::stop_drag(vm);
      return true;
    case 0x81: {  // GotoFrame
      ByteReader r(a.payload);
      uint16_t frame = r.u16();
      if (ClipObject* c = target_clip(vm, act); c && r.ok()) goto_or_last(vm, c, frame + 1, false);
      return true;
    }
    case 0x8C: {  // GoToLabel
      ByteReader r(a.payload);
      std::string label = r.cstring();
      if (ClipObject* c = target_clip(vm, act); c && r.ok()) {
        if (auto f = vm.host()->frame_of_label(c->id, label)) vm.host()->goto_frame(c->id, *f, false);
      }
      return true;
    }
    case 0x83: {  // GetURL: FSCommand:quit, or a load (never the network)
      ByteReader r(a.payload);
      std::string url = r.cstring();
      std::string target = r.cstring();
      if (!url_action(vm, act, Value(url), Value(target), 0)) fs_command(vm, url);
      return true;
    }
    case 0x9A: {  // GetURL2
      uint8_t flags = a.payload.empty() ? 0 : a.payload[0];
      Value target = pop(vm, act);
      Value url = pop(vm, act);
      if (!url_action(vm, act, url, target, flags) && url.is_string()) fs_command(vm, url.as_string());
      return true;
    }
    case 0x8A: {  // WaitForFrame
      ByteReader r(a.payload);
      uint16_t frame = r.u16();
      uint8_t skip = r.u8();
      if (r.ok()) skip_unless(frame <= kLastLoadableFrame, act, a, skip, flow);
      return true;
    }
    case 0x8D: {  // WaitForFrame2
      uint8_t skip = a.payload.empty() ? 0 : a.payload[0];
      Value frame = frame_operand(vm, pop(vm, act));
      skip_unless(frame_value_loaded(frame), act, a, skip, flow);
      return true;
    }
    case 0x8B: {  // SetTarget
      ByteReader r(a.payload);
      std::string path = r.cstring();
      set_target(vm, act, tell_target_of(vm, act, path));
      return true;
    }
    case 0x20: {  // SetTarget2
      Value v = pop(vm, act);
      // Anything but a clip is read as a path (an object by its toString).
      Object* to = vm.as_clip(v) ? v.as_object() : nullptr;
      if (!to) {
        std::string path = vm.to_string(v);
        to = tell_target_of(vm, act, path);
      }
      set_target(vm, act, to);
      return true;
    }
    case 0x9F: {  // GotoFrame2
      ByteReader r(a.payload);
      uint8_t flags = r.u8();
      int bias = (flags & 2) ? r.u16() : 0;
      Value frame = frame_operand(vm, pop(vm, act));
      ClipObject* c = target_clip(vm, act);
      if (c && r.ok()) goto_frame_value(vm, act, c, frame, flags & 1, bias, false);
      return true;
    }
    case 0x22: {  // GetProperty
      // The index is truncated: -0.8 is _x.
      double index = std::trunc(vm.to_number(pop(vm, act)));
      Object* o = target_object(vm, act, pop(vm, act));
      if (!vm.as_clip(Value(o)) || std::isnan(index) || index < 0 || index >= kClipPropertyCount) {
        push(vm, Value());
        return true;
      }
      push(vm, vm.clip_property(vm.as_clip(Value(o)), static_cast<ClipProperty>(index)));
      return true;
    }
    case 0x23: {  // SetProperty
      Value v = pop(vm, act);
      double index = std::trunc(vm.to_number(pop(vm, act)));
      Object* o = target_object(vm, act, pop(vm, act));
      if (std::isnan(index) || index < 0 || index >= kClipPropertyCount) return true;
      // An object set is converted as the property takes it (_name and _quality a string,
      // the paths and _focusrect nothing, the rest a number), whether or not a clip is there
      // to take it.
      auto p = static_cast<ClipProperty>(index);
      if (v.is_object() && !vm.as_clip(v)) {
        if (p == ClipProperty::Name || p == ClipProperty::Quality) {
          v = Value(vm.to_string(v));
        } else if (p != ClipProperty::Url && p != ClipProperty::Target && p != ClipProperty::DropTarget &&
                   p != ClipProperty::FocusRect) {
          v = vm.to_primitive(v, Vm::Hint::Number);
        }
      }
      if (vm.as_clip(Value(o))) vm.set(o, clip_property_name(p), std::move(v));
      return true;
    }
    case 0x9E:  // Call
      call_frame(vm, act, pop(vm, act));
      return true;
    case 0x24: {  // CloneSprite: the depth is the stage's own (compilers add 16384)
      double depth = vm.to_number(pop(vm, act));
      std::string name = vm.to_string(pop(vm, act));
      Object* o = target_object(vm, act, pop(vm, act));
      if (ClipObject* c = vm.as_clip(Value(o)); c && vm.host()->exists(c->id) && !std::isnan(depth)) {
        vm.host()->duplicate_clip(c->id, name, to_int32(depth));
      }
      return true;
    }
    case 0x25: {  // RemoveSprite
      Object* o = target_object(vm, act, pop(vm, act));
      if (ClipObject* c = vm.as_clip(Value(o)); c && vm.host()->exists(c->id)) vm.host()->remove_clip(c->id);
      return true;
    }
    case 0x27: {  // StartDrag
      Object* o = target_object(vm, act, pop(vm, act));
      bool lock = flag_operand(vm, pop(vm, act));
      std::optional<DragBounds> bounds;
      if (flag_operand(vm, pop(vm, act))) {
        double bottom = vm.to_number(pop(vm, act)), right = vm.to_number(pop(vm, act));
        double top = vm.to_number(pop(vm, act)), left = vm.to_number(pop(vm, act));
        bounds = DragBounds{left, top, right, bottom};
      }
      builtins::start_drag(vm, vm.as_clip(Value(o)), lock, bounds);
      return true;
    }
    default: return false;
  }
}

}  // namespace vantorel::player::avm1
