// Loading into clips: loadVariables, loadMovie and unloadMovie (the actions and the MovieClip
// methods), and getBytesLoaded / getBytesTotal. A movie or picture loaded into a clip is not
// drawn: the engine has one movie's characters on its stage. Its events still come in the
// order Flash sends them, so a movie waiting for them goes on.
#include <optional>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/loading.h"

namespace vantorel::player::avm1::builtins {

namespace {

bool on_stage(Vm& vm, Object* clip) {
  ClipObject* c = vm.as_clip(Value(clip));
  return c && vm.host() && vm.host()->exists(c->id);
}

void variables_arrived(Vm& vm, Object* clip, const std::optional<std::string>& text, size_t) {
  if (!text || !on_stage(vm, clip)) return;
  decode_variables(vm, clip, *text);
  vm.run_event(static_cast<ClipObject*>(clip)->id, "onData");
}

// broadcastMessage(event, args...) on the loader.
void tell(Vm& vm, Object* loader, const char* event, std::vector<Value> args) {
  args.insert(args.begin(), Value(event));
  vm.call(vm.get(loader, "broadcastMessage"), Value(loader), args);
}

ClipObject* this_clip(Vm& vm, const CallInfo& call) { return vm.as_clip(call.this_value); }

Value load_movie_method(Vm& vm, const CallInfo& call) {
  if (ClipObject* c = this_clip(vm, call); c && !call.args.empty()) load_movie(vm, c, vm.to_string(call.args[0]));
  return Value();
}

Value load_variables_method(Vm& vm, const CallInfo& call) {
  if (ClipObject* c = this_clip(vm, call); c && !call.args.empty()) load_variables(vm, c, vm.to_string(call.args[0]));
  return Value();
}

Value unload_movie_method(Vm& vm, const CallInfo& call) {
  if (ClipObject* c = this_clip(vm, call)) unload_clip(vm, c);
  return Value();
}

// Everything of the movie is loaded from the start.
Value movie_bytes(Vm& vm, const CallInfo& call) {
  MovieFiles* files = vm.host() ? vm.host()->files() : nullptr;
  if (!this_clip(vm, call)) return Value();
  return Value(files ? files->movie_bytes() : 0.0);
}

// A local movie's sandbox: with files only, or with the network it declares (and never
// reaches).
Value sandbox_type(Vm& vm, const CallInfo&) {
  MovieFiles* files = vm.host() ? vm.host()->files() : nullptr;
  return Value(files && files->declares_network() ? "localWithNetwork" : "localWithFile");
}

}  // namespace

void load_variables(Vm& vm, Object* clip, const std::string& url) {
  load_text(vm, clip, url, variables_arrived);
}

void load_movie(Vm& vm, Object* clip, const std::string& url, Object* loader) {
  if (!clip) {
    vm.note("not loaded: " + url + ": no such clip or level");
    return;
  }
  for (LoadKind k : {kClipLoad, kClipInit, kClipError}) cancel_for(vm, clip, k);
  LoadedFile file = read_for_script(vm, url);
  std::vector<Object*> keep;
  if (loader) keep.push_back(loader);
  if (file.status != LoadedFile::Status::Ok) {
    if (!loader) return;
    defer_for(vm, clip, kClipError, [clip, loader](Vm& v) {
      if (on_stage(v, clip)) tell(v, loader, "onLoadError", {Value(clip), Value("URLNotFound"), Value(0)});
    }, 1, keep);
    return;
  }
  vm.note("loaded " + url + " without showing it: what is loaded into a clip is not drawn");
  double bytes = static_cast<double>(file.bytes.size());
  defer_for(vm, clip, kClipLoad, [clip, loader, bytes, keep](Vm& v) {
    if (!loader || !on_stage(v, clip)) return;
    tell(v, loader, "onLoadStart", {Value(clip)});
    tell(v, loader, "onLoadProgress", {Value(clip), Value(bytes), Value(bytes)});
    tell(v, loader, "onLoadComplete", {Value(clip), Value(0)});
    // onLoadInit comes once the loaded movie's first frame has run: a frame later.
    defer_for(v, clip, kClipInit, [clip, loader](Vm& v2) {
      if (on_stage(v2, clip)) tell(v2, loader, "onLoadInit", {Value(clip)});
    }, 1, keep);
  }, 1, keep);
}

void unload_clip(Vm& vm, Object* clip) {
  if (!clip) return;
  cancel_for(vm, clip, kClipInit);
  for (Vm::Deferred& d : vm.deferred) {
    if (d.owner != clip || d.kind != kClipLoad) continue;
    Object* loader = d.keep.empty() ? nullptr : d.keep.front();
    d.run = [clip, loader](Vm& v) {
      if (loader && on_stage(v, clip)) tell(v, loader, "onLoadStart", {Value(clip)});
    };
  }
}

void install_clip_loading(Vm& vm) {
  Object* p = vm.clip_proto;
  vm.define_method(p, "loadMovie", load_movie_method);
  vm.define_method(p, "loadVariables", load_variables_method);
  vm.define_method(p, "unloadMovie", unload_movie_method);
  vm.define_method(p, "getBytesLoaded", movie_bytes);
  vm.define_method(p, "getBytesTotal", movie_bytes);
  Object* security = vm.get_member(vm.get(vm.global, "System"), "security").as_object();
  if (security) {
    Property& type = security->put(vm.key("sandboxType"), "sandboxType", Value(), kDontEnum | kDontDelete);
    type.getter = vm.new_native(sandbox_type);
  }
}

}  // namespace vantorel::player::avm1::builtins
