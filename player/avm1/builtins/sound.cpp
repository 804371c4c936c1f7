// Sound: scripts' control of the movie's sounds. A Sound is made for a clip (new Sound(mc))
// or for the whole movie (new Sound()); its volume and speaker transform belong to that clip,
// so every Sound of one clip sees the same settings, and scale what the clip and the clips
// inside it play. A Sound whose clip is gone answers undefined. attachSound takes a sound the
// movie exports by linkage name; start plays it, onSoundComplete follows its end.
//
// A Sound keeps its own state out of scripts' reach, in a hidden object in its primitive
// slot: the target it was made for, the attached sound, the last instance started. loadSound
// reads an MP3 file beside the movie (only there: nothing goes to the network) and makes it
// the attached sound.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/loading.h"
#include "player/avm1/interpreter.h"
#include "player/avm1/machine.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Sounds whose instance is playing, for onSoundComplete: an array kept on _global under a
// name scripts do not write.
constexpr std::string_view kPlaying = "\x01sounds playing";

// Sound.prototype gets duration, position and (from SWF 6) id3 the first time a Sound gets a
// sound (attachSound, loadSound): read-only, what the attached sound has. Values a script
// gave a Sound before that are plain properties of its own, and stay.
void give_prototype_properties(Vm& vm);

Object* state_of(const CallInfo& call) {
  Object* self = call.this_value.as_object();
  return self ? self->primitive.as_object() : nullptr;
}

// Flash's conversion of volumes and pans: whole numbers, anything out of range (NaN too) the
// lowest 32-bit integer.
int32_t percent(double v) {
  if (!(v >= -2147483648.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t percent_arg(Vm& vm, const CallInfo& call, size_t i) {
  return call.args.size() > i ? percent(vm.to_number(call.args[i])) : 0;
}

struct Target {
  SoundHost* host = nullptr;
  ClipId clip = 0;  // 0: the whole movie
};

// The clip a Sound is for, looked up at each call; nullopt when it is gone (or no sounds).
std::optional<Target> target_of(Vm& vm, const CallInfo& call) {
  Object* state = state_of(call);
  StageHost* stage = vm.host();
  SoundHost* host = stage ? stage->sounds() : nullptr;
  if (!state || !host) return std::nullopt;
  if (vm.to_boolean(vm.get(state, "global"))) return Target{host, 0};
  const Value target = vm.get(state, "target");
  ClipObject* clip = clip_of_target(vm, target);
  if (!clip) return std::nullopt;
  return Target{host, clip->id};
}

Value sound_ctor(Vm& vm, const CallInfo& call) {
  // Also as super() of a class registered for a clip: the clip is then a Sound as well.
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  // A clip is held by its path, as Flash holds clips: a clip renamed is no longer found, and
  // one made again under the name is. Any other object is taken as the path it converts to
  // (a toString that throws ends the construction).
  Value target = call.arg(0);
  if (ClipObject* clip = vm.as_clip(target)) {
    target = vm.get_member(Value(clip), "_target");
  } else if (target.is_object()) {
    target = Value(vm.to_string(target));
  }
  Object* state = vm.new_object(nullptr);
  vm.set(state, "target", target);
  vm.set(state, "global", Value::boolean(call.arg(0).is_nullish()));
  self->primitive = Value(state);
  self->put(vm.key("checkPolicyFile"), "checkPolicyFile", Value::boolean(false), kDontEnum);
  return call.this_value;
}

Value get_volume(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  if (!t) return Value();
  return Value(t->host->transform(t->clip).volume);
}

Value set_volume(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  if (!t) return Value();
  SoundTransform s = t->host->transform(t->clip);
  s.volume = percent_arg(vm, call, 0);
  t->host->set_transform(t->clip, s);
  return Value();
}

Value get_pan(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  if (!t) return Value();
  // Read off the left speaker, unless that is at 100.
  const SoundTransform s = t->host->transform(t->clip);
  const int64_t ll = std::abs(int64_t{s.ll}), rr = std::abs(int64_t{s.rr});
  return Value(static_cast<double>(s.ll != 100 ? 100 - ll : rr - 100));
}

// A pan to the right turns the left speaker down, and the other way round.
Value set_pan(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  if (!t) return Value();
  SoundTransform s = t->host->transform(t->clip);
  const int64_t pan = percent_arg(vm, call, 0);
  s.ll = static_cast<int32_t>(pan >= 0 ? 100 - pan : 100);
  s.rr = static_cast<int32_t>(pan >= 0 ? 100 : 100 + pan);
  t->host->set_transform(t->clip, s);
  return Value();
}

struct Share {
  const char* name;
  int32_t SoundTransform::*member;
};
// In the order Flash makes them (scripts that enumerate see the reverse).
constexpr Share kShares[] = {{"ll", &SoundTransform::ll},
                             {"lr", &SoundTransform::lr},
                             {"rr", &SoundTransform::rr},
                             {"rl", &SoundTransform::rl}};

Value get_transform(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  if (!t) return Value();
  const SoundTransform s = t->host->transform(t->clip);
  Object* o = vm.new_object();
  for (const Share& f : kShares) vm.set(o, f.name, Value(s.*f.member));
  return Value(o);
}

// Only the shares the object has of its own change (not those of its prototypes), and only
// to whole numbers (wrapped to 32 bits; NaN is 0).
Value set_transform(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  Object* o = call.arg(0).as_object();
  if (!t || !o) return Value();
  SoundTransform s = t->host->transform(t->clip);
  for (const Share& f : kShares) {
    if (!o->own(vm.key(f.name))) continue;
    const double v = vm.to_number(vm.get(o, f.name));
    if (std::isnan(v)) {
      s.*f.member = 0;
    } else if (v == std::trunc(v) && std::isfinite(v)) {
      s.*f.member = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(std::fmod(v, 4294967296.0))));
    }
  }
  t->host->set_transform(t->clip, s);
  return Value();
}

std::optional<uint16_t> attached(Vm& vm, Object* state) {
  const Value v = vm.get(state, "sound");
  if (v.type() != Value::Type::Number) return std::nullopt;
  return static_cast<uint16_t>(vm.to_number(v));
}

Value attach_sound(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  Object* state = state_of(call);
  if (!t || !state || call.args.empty()) return Value();
  auto id = t->host->exported_sound(vm.to_string(call.args[0]), t->clip);
  if (!id) return Value();
  give_prototype_properties(vm);
  vm.set(state, "sound", Value(double(*id)));
  vm.set(state, "instance", Value());
  vm.set(state, "position", Value(0.0));
  return Value();
}

Value get_duration(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  Object* state = state_of(call);
  if (!t || !state) return Value();
  if (vm.to_boolean(vm.get(state, "loading"))) return Value(0.0);
  auto id = attached(vm, state);
  auto ms = id ? t->host->duration_ms(*id) : std::nullopt;
  return ms ? Value(std::round(*ms)) : Value();
}

// Where the last instance started has got to; once it has ended, where it stopped.
Value get_position(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  Object* state = state_of(call);
  if (t && state && vm.to_boolean(vm.get(state, "loading"))) return Value(0.0);
  if (!t || !state || !attached(vm, state)) return Value();
  const Value instance = vm.get(state, "instance");
  if (instance.type() == Value::Type::Number) {
    if (auto ms = t->host->position_ms(static_cast<uint64_t>(vm.to_number(instance))))
      vm.set(state, "position", Value(std::floor(*ms)));
  }
  return vm.get(state, "position");
}

Value start(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  Object* state = state_of(call);
  if (!t || !state) return Value();
  auto id = attached(vm, state);
  if (!id) return Value();
  double offset = call.args.size() > 0 ? vm.to_number(call.args[0]) : 0;
  if (!(offset > 0)) offset = 0;
  const double loops_arg = call.args.size() > 1 ? vm.to_number(call.args[1]) : 1;
  const int loops = loops_arg >= 1 && loops_arg < 32768 ? static_cast<int>(loops_arg) : 1;
  const uint64_t instance = t->host->start(*id, t->clip, offset, loops);
  vm.set(state, "position", Value(0.0));
  if (!instance) {
    vm.set(state, "instance", Value());
    return Value();
  }
  vm.set(state, "instance", Value(double(instance)));
  // Each instance started ends by itself (two starts: two onSoundComplete).
  auto* instances = dynamic_cast<ArrayObject*>(vm.get(state, "instances").as_object());
  if (!instances) {
    instances = vm.new_array();
    vm.set(state, "instances", Value(instances));
  }
  if (instances->elements.size() < 64) instances->elements.push_back(Value(double(instance)));
  // Waits for its end on the list the frames go through (once, whatever it plays).
  Value list = vm.get(vm.global, kPlaying);
  if (auto* playing = dynamic_cast<ArrayObject*>(list.as_object()); playing && playing->elements.size() < 4096) {
    const bool listed = std::any_of(playing->elements.begin(), playing->elements.end(),
                                    [&](const Value& v) { return v.as_object() == call.this_value.as_object(); });
    if (!listed) playing->elements.push_back(call.this_value);
  }
  return Value();
}

Value stop(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  if (!t) return Value();
  if (call.args.empty()) {
    t->host->stop(std::nullopt, t->clip);
    return Value();
  }
  if (auto id = t->host->exported_sound(vm.to_string(call.args[0]), t->clip)) t->host->stop(*id, t->clip);
  return Value();
}

// The work a loadSound leaves for a later frame (one at a time per Sound).
constexpr LoadKind kSoundLoad = static_cast<LoadKind>(0x50);

// Calls the Sound's handler of that name, when it has one.
void tell(Vm& vm, Object* self, std::string_view handler, std::vector<Value> args = {}) {
  Value fn = vm.get(self, handler);
  if (Object* f = fn.as_object(); f && f->kind() == Object::Kind::Function) vm.call(fn, Value(self), args);
}

// The ID3 frames scripts also read under a name of their own.
constexpr std::pair<std::string_view, std::string_view> kId3Names[] = {
    {"TIT2", "songname"}, {"TPE1", "artist"}, {"TALB", "album"}, {"TYER", "year"},
    {"COMM", "comment"},  {"TCON", "genre"},  {"TRCK", "track"}};

// A loaded file arrives: its tags (onID3), then the sound attached (onLoad), then a streaming
// sound starts.
void sound_arrived(Vm& vm, Object* self, const std::optional<LoadedSound>& sound, bool streaming,
                   std::optional<size_t> bytes) {
  Object* state = self->primitive.as_object();
  if (!state) return;
  if (bytes) vm.set(state, "bytes", Value(double(*bytes)));
  // Until onLoad, the Sound has a sound of no length.
  vm.set(state, "loading", Value::boolean(true));
  if (sound && sound->has_id3) {
    // An object of no class: scripts read its fields, and it converts to nothing.
    Object* id3 = vm.new_object(nullptr);
    // A frame the tag has more than once gives an array of its texts, in the file's order
    // (its own name then the last).
    for (const auto& [name, text] : sound->tags) {
      for (auto [frame, alias] : kId3Names)
        if (name == frame) vm.set(id3, alias, Value(text));
      const Value before = vm.get(id3, name);
      if (auto* texts = dynamic_cast<ArrayObject*>(before.as_object())) {
        texts->elements.push_back(Value(text));
      } else if (before.is_string()) {
        vm.set(id3, name, Value(vm.new_array({before, Value(text)})));
      } else {
        vm.set(id3, name, Value(text));
      }
    }
    vm.set(state, "id3", Value(id3));
    tell(vm, self, "onID3", {Value::boolean(true)});
  }
  vm.set(state, "loading", Value::boolean(false));
  if (sound) {
    vm.set(state, "sound", Value(double(sound->sound)));
    vm.set(state, "instance", Value());
    vm.set(state, "position", Value(0.0));
  }
  tell(vm, self, "onLoad", {Value::boolean(sound.has_value())});
  if (sound && streaming) {
    CallInfo call;
    call.this_value = Value(self);
    start(vm, call);
  }
}

// loadSound(url, isStreaming): an MP3 file beside the movie, read now and there on the next
// frame; a streaming sound starts as it arrives.
Value load_sound(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  auto t = target_of(vm, call);
  if (!self || !state_of(call) || call.args.empty()) return Value();
  const std::string url = vm.to_string(call.args[0]);
  const bool streaming = call.args.size() > 1 && vm.to_boolean(call.args[1]);
  LoadedFile file = read_for_script(vm, url);
  std::optional<LoadedSound> sound;
  std::optional<size_t> bytes;
  if (file.status == LoadedFile::Status::Ok && t) {
    bytes = file.bytes.size();
    sound = t->host->add_sound_file(std::move(file.bytes));
    if (!sound) vm.note("not played: " + url + ": no MP3 sound the player can play in it");
  }
  give_prototype_properties(vm);
  // A sound file beside the movie is there before loadSound returns: onID3 and onLoad have
  // run, and a streaming sound plays. A file that failed says so with the next frame.
  if (sound) {
    cancel_for(vm, self, kSoundLoad);
    sound_arrived(vm, self, sound, streaming, bytes);
    return Value();
  }
  // Counted as on its way until it arrives: the loads of one frame stay bounded.
  defer_for(vm, self, kSoundLoad, [self, sound = std::move(sound), streaming, bytes](Vm& v) {
    sound_arrived(v, self, sound, streaming, bytes);
  }, 1, {self}, bytes.value_or(0));
  return Value();
}

Value nothing(Vm&, const CallInfo&) { return Value(); }

// The bytes of the file loaded, once it has come (loaded and total alike: it comes whole).
Value get_bytes(Vm& vm, const CallInfo& call) {
  Object* state = state_of(call);
  return state ? vm.get(state, "bytes") : Value();
}

Value get_id3(Vm& vm, const CallInfo& call) {
  Object* state = state_of(call);
  return state ? vm.get(state, "id3") : Value();
}

void define_property(Vm& vm, Object* on, std::string_view name, NativeFunction get, NativeFunction set) {
  Property& p = on->put(vm.key(name), name, Value(), kDontEnum | kDontDelete);
  p.getter = vm.new_native(get);
  p.setter = vm.new_native(set);
}

void give_prototype_properties(Vm& vm) {
  Object* ctor = vm.get(vm.global, "Sound").as_object();
  Object* proto = ctor ? vm.get(ctor, "prototype").as_object() : nullptr;
  if (!proto || proto->own(vm.key("duration"))) return;
  define_property(vm, proto, "duration", get_duration, nothing);
  define_property(vm, proto, "position", get_position, nothing);
  if (vm.version() >= 6) define_property(vm, proto, "id3", get_id3, nothing);
}

}  // namespace

ClipObject* clip_of_target(Vm& vm, const Value& t) {
  StageHost* host = vm.host();
  if (!host || t.is_nullish()) return nullptr;
  ClipObject* clip = vm.as_clip(t);
  if (!clip) {
    // A path, from the root.
    ClipObject* base = vm.as_clip(Value(vm.clip_object(host->root())));
    if (!base) return nullptr;
    Activation act;
    act.version = vm.version();
    act.scope = {{vm.global, Scope::Kind::Global}, {base, Scope::Kind::Target}};
    act.this_value = Value(base);
    act.target = act.base_clip = base;
    act.stack_base = vm.stack.size();
    clip = vm.as_clip(Value(resolve_target(vm, act, vm.to_string(t))));
  }
  return clip && host->exists(clip->id) ? clip : nullptr;
}

void install_sound(Vm& vm) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(sound_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(vm.global, "Sound", Value(ctor));
  vm.define(vm.global, kPlaying, Value(vm.new_array()), kDontEnum | kDontDelete);
  struct Method {
    const char* name;
    NativeFunction f;
    int since;
  };
  const Method methods[] = {
      {"getPan", get_pan, 5},           {"getTransform", get_transform, 5},
      {"getVolume", get_volume, 5},     {"setPan", set_pan, 5},
      {"setTransform", set_transform, 5}, {"setVolume", set_volume, 5},
      {"stop", stop, 5},                {"attachSound", attach_sound, 5},
      {"start", start, 5},              {"getDuration", get_duration, 6},
      {"setDuration", nothing, 6},      {"getPosition", get_position, 6},
      {"setPosition", nothing, 6},      {"loadSound", load_sound, 6},
      {"getBytesLoaded", get_bytes, 6}, {"getBytesTotal", get_bytes, 6},
  };
  for (const Method& m : methods)
    if (vm.version() >= m.since) vm.define_method(proto, m.name, m.f, kDontEnum | kDontDelete);
}

void complete_sounds(Vm& vm, const std::vector<uint64_t>& finished) {
  SoundHost* host = vm.host() ? vm.host()->sounds() : nullptr;
  auto* playing = dynamic_cast<ArrayObject*>(vm.get(vm.global, kPlaying).as_object());
  if (!playing) return;
  std::vector<Value> done;
  std::erase_if(playing->elements, [&](const Value& sound) {
    Object* self = sound.as_object();
    Object* state = self ? self->primitive.as_object() : nullptr;
    if (!state) return true;
    auto* instances = dynamic_cast<ArrayObject*>(vm.get(state, "instances").as_object());
    if (!instances) return true;
    const Value last = vm.get(state, "instance");
    // Each instance, as its number; one missing for a frame already, as its negative.
    std::erase_if(instances->elements, [&](Value& entry) {
      const double n = vm.to_number(entry);
      const auto id = static_cast<uint64_t>(std::fabs(n));
      if (std::find(finished.begin(), finished.end(), id) == finished.end()) {
        // Stopped, or gone with its clip, it will not end by itself: let go once it has
        // been missing for a frame (one that ended as the frame began is reported with the
        // next).
        if (host && host->position_ms(id)) return false;
        if (n > 0) {
          entry = Value(-n);
          return false;
        }
        return true;
      }
      // It ended; the last one started leaves the position at the whole sound.
      if (last.type() == Value::Type::Number && static_cast<uint64_t>(vm.to_number(last)) == id) {
        CallInfo call;
        call.this_value = sound;
        vm.set(state, "position", get_duration(vm, call));
        vm.set(state, "instance", Value());
      }
      done.push_back(sound);
      return true;
    });
    return instances->elements.empty();
  });
  // Their handlers run with the timers due now, each under the script budget.
  for (const Value& sound : done) {
    Vm::Timer t;
    t.id = vm.next_timer_id++;
    t.due = vm.movie_clock;
    t.this_value = sound;
    t.method = "onSoundComplete";
    vm.timers.push_back(std::move(t));
  }
}

}  // namespace vantorel::player::avm1::builtins
