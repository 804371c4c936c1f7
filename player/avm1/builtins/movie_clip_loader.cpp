// MovieClipLoader: each loader is a broadcaster of its load events (onLoadStart,
// onLoadProgress, onLoadComplete, onLoadInit, onLoadError) and listens to itself. What it
// loads comes from the movie's own folder only (see loading.h).
#include <cmath>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/loading.h"
#include "player/avm1/levels.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value loader_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  ArrayObject* listeners = vm.new_array({Value(self)});
  vm.define(self, "_listeners", Value(listeners));
  return Value();
}

// The clip a loadClip target names: a clip, a level number or a path from the root ("mc1",
// "_root.a.b", "_level0/a"). Null when it names none; none is also what an empty level
// gives (level says which), which is not an error.
bool target_clip(Vm& vm, const Value& target, Object*& clip, int* level = nullptr) {
  clip = nullptr;
  if (vm.as_clip(target)) {
    clip = target.as_object();
    return true;
  }
  if (target.is_number()) {
    double n = target.as_number();
    if (!std::isfinite(n) || n < 0) return false;
    if (n > 1e9) return false;
    const int number = static_cast<int>(n);
    if (std::optional<Object*> at = level_named(vm, "_level" + std::to_string(number))) clip = *at;
    if (!clip && level) *level = number;
    return true;
  }
  if (!target.is_string() || !vm.host()) return false;
  if (std::optional<int> n = level_of_name(target.as_string())) {
    clip = *level_named(vm, target.as_string());
    if (!clip && level) *level = *n;
    return clip || level;
  }
  Value at(vm.clip_object(vm.host()->root()));
  std::string path = target.as_string();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("./", start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == "_root" || part == "_level0") continue;
    at = vm.get_member(at, part);
    if (!vm.as_clip(at)) return false;
  }
  clip = at.as_object();
  return clip != nullptr;
}

Value load_clip(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self || call.args.size() < 2) return Value();
  if (!call.args[0].is_string()) return Value::boolean(false);
  Object* clip = nullptr;
  int level = -1;
  if (!target_clip(vm, call.args[1], clip, &level)) return Value::boolean(false);
  load_movie(vm, clip, call.args[0].as_string(), self, level);
  return Value::boolean(true);
}

Value unload_clip_method(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value();
  Object* clip = nullptr;
  if (!target_clip(vm, call.args[0], clip)) return Value::boolean(false);
  unload_clip(vm, clip);
  return Value::boolean(true);
}

// { bytesLoaded, bytesTotal } of the clip, an object with no prototype.
Value get_progress(Vm& vm, const CallInfo& call) {
  Object* clip = nullptr;
  if (call.args.empty() || !target_clip(vm, call.args[0], clip) || !clip) return Value();
  Object* progress = vm.new_object(nullptr);
  const char* pairs[2][2] = {{"bytesLoaded", "getBytesLoaded"}, {"bytesTotal", "getBytesTotal"}};
  for (auto& [name, method] : pairs) vm.set(progress, name, vm.call(vm.get(clip, method), Value(clip), {}));
  return Value(progress);
}

}  // namespace

void install_movie_clip_loader(Vm& vm) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(loader_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(vm.global, "MovieClipLoader", Value(ctor));
  if (Object* b = vm.get(vm.global, "AsBroadcaster").as_object()) {
    for (const char* m : {"addListener", "removeListener", "broadcastMessage"}) vm.define(proto, m, vm.get(b, m));
  }
  vm.define_method(proto, "loadClip", load_clip);
  vm.define_method(proto, "unloadClip", unload_clip_method);
  vm.define_method(proto, "getProgress", get_progress);
  install_clip_loading(vm);
}

}  // namespace vantorel::player::avm1::builtins
