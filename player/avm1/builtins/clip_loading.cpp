// Loading into clips: loadVariables, loadMovie and unloadMovie (the actions and the MovieClip
// methods), and getBytesLoaded / getBytesTotal. A movie or picture loaded into a clip or a
// level is shown there once its file has come, a frame after the script asked, and its
// loader hears of it in the order Flash tells.
#include <optional>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/loading.h"
#include "player/avm1/level_host.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1::builtins {

namespace {

bool on_stage(Vm& vm, Object* clip) {
  ClipObject* c = vm.as_clip(Value(clip));
  return c && vm.host() && vm.host()->exists(c->id);
}

// A clip that shows a loaded movie starts without the variables scripts gave it; whether it
// locks its root belongs to the clip and stays.
void forget_variables(Object* clip) {
  std::vector<std::string> keys;
  for (const Property& p : clip->properties()) {
    if (!equal_ignoring_ascii_case(p.key, "_lockroot")) keys.push_back(p.key);
  }
  for (const std::string& k : keys) clip->remove(k);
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

// Everything of a movie is loaded from the start: the length of the file the clip's movie
// came from.
Value movie_bytes(Vm& vm, const CallInfo& call) {
  ClipObject* c = this_clip(vm, call);
  if (!c) return Value();
  if (LevelHost* levels = vm.host() ? vm.host()->levels() : nullptr) return Value(levels->bytes_total(c->id));
  MovieFiles* files = vm.host() ? vm.host()->files() : nullptr;
  return Value(files ? files->movie_bytes() : 0.0);
}

// What of that file there is: its declared length, or less when the file ends early.
Value movie_bytes_loaded(Vm& vm, const CallInfo& call) {
  ClipObject* c = this_clip(vm, call);
  if (!c) return Value();
  if (LevelHost* levels = vm.host() ? vm.host()->levels() : nullptr) return Value(levels->bytes_loaded(c->id));
  return movie_bytes(vm, call);
}

// The SWF version of the file the clip's movie came from.
Value swf_version(Vm& vm, const CallInfo& call) {
  ClipObject* c = this_clip(vm, call);
  if (!c) return Value();
  LevelHost* levels = vm.host() ? vm.host()->levels() : nullptr;
  const int v = levels ? levels->swf_version(c->id) : 0;
  return Value(v ? v : vm.version());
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

void load_movie(Vm& vm, Object* clip, const std::string& url, Object* loader, int level) {
  if (!clip && level < 0) {
    vm.note("not loaded: " + url + ": no such clip or level");
    return;
  }
  // A level not yet loaded is made when the file comes: until then a stand-in owns the load.
  Object* owner = clip ? clip : vm.new_object(nullptr);
  for (LoadKind k : {kClipLoad, kClipInit, kClipError}) cancel_for(vm, owner, k);
  LoadedFile file = read_for_script(vm, url);
  std::vector<Object*> keep{owner};
  if (loader) keep.push_back(loader);
  if (file.status != LoadedFile::Status::Ok) {
    if (!loader) return;
    defer_for(vm, owner, kClipError, [clip, loader](Vm& v) {
      if (!clip || on_stage(v, clip)) tell(v, loader, "onLoadError", {clip ? Value(clip) : Value(), Value("URLNotFound"), Value(0)});
    }, 1, keep);
    return;
  }
  auto bytes = std::make_shared<const std::string>(std::move(file.bytes));
  const size_t held = bytes->size();
  defer_for(vm, owner, kClipLoad, [clip, loader, level, url, bytes, keep](Vm& v) {
    if (clip && !on_stage(v, clip)) return;
    LevelHost* levels = v.host() ? v.host()->levels() : nullptr;
    if (!levels) {
      v.note("loaded " + url + " without showing it: this stage shows no loaded movies");
      return;
    }
    std::string why;
    ClipId into = clip ? static_cast<ClipObject*>(clip)->id : 0;
    ClipId shown = levels->show(into, level, *bytes, url, why);
    if (!why.empty()) v.note("loaded " + url + ": " + why);
    if (!shown) {
      if (loader) tell(v, loader, "onLoadError", {clip ? Value(clip) : Value(), Value("LoadNeverCompleted"), Value(0)});
      return;
    }
    Object* target = v.clip_object(shown);
    if (!target) return;
    // What scripts kept on the clip goes with its content; the variables of the URL's query
    // are the loaded movie's own.
    forget_variables(target);
    if (const size_t q = url.find('?'); q != std::string::npos) {
      decode_variables(v, target, std::string_view(url).substr(q + 1, url.find('#', q) - q - 1));
    }
    if (!loader) return;
    const double total = levels->bytes_total(shown);
    tell(v, loader, "onLoadStart", {Value(target)});
    tell(v, loader, "onLoadProgress", {Value(target), Value(total), Value(total)});
    tell(v, loader, "onLoadComplete", {Value(target), Value(0)});
    // onLoadInit comes once the loaded movie's first frame has run: a frame later, the last
    // load's first (Flash hears them back to front).
    Vm::Deferred init;
    init.owner = target;
    init.kind = kClipInit;
    init.keep = {target, loader};
    init.run = [target, loader](Vm& v2) {
      if (on_stage(v2, target)) tell(v2, loader, "onLoadInit", {Value(target)});
    };
    std::erase_if(v.deferred, [&](const Vm::Deferred& d) { return d.owner == target && d.kind == kClipInit; });
    v.deferred.insert(v.deferred.begin(), std::move(init));
  }, 1, keep, held);
}

void unload_clip(Vm& vm, Object* clip) {
  if (!clip) return;
  cancel_for(vm, clip, kClipInit);
  for (Vm::Deferred& d : vm.deferred) {
    if (d.owner != clip || d.kind != kClipLoad) continue;
    Object* loader = d.keep.size() > 1 ? d.keep[1] : nullptr;
    d.run = [clip, loader](Vm& v) {
      if (loader && on_stage(v, clip)) tell(v, loader, "onLoadStart", {Value(clip)});
    };
  }
  // Like a load, it happens once the frame's scripts have run.
  defer_for(vm, clip, kClipUnload, [clip](Vm& v) {
    ClipObject* c = v.as_clip(Value(clip));
    LevelHost* levels = v.host() ? v.host()->levels() : nullptr;
    if (c && levels && v.host()->exists(c->id)) levels->unload(c->id);
  }, 1, {clip});
}

void install_clip_loading(Vm& vm) {
  Object* p = vm.clip_proto;
  vm.define_method(p, "loadMovie", load_movie_method);
  vm.define_method(p, "loadVariables", load_variables_method);
  vm.define_method(p, "unloadMovie", unload_movie_method);
  vm.define_method(p, "getBytesLoaded", movie_bytes_loaded);
  vm.define_method(p, "getBytesTotal", movie_bytes);
  vm.define_method(p, "getSWFVersion", swf_version);
  Object* security = vm.get_member(vm.get(vm.global, "System"), "security").as_object();
  if (security) {
    Property& type = security->put(vm.key("sandboxType"), "sandboxType", Value(), kDontEnum | kDontDelete);
    type.getter = vm.new_native(sandbox_type);
  }
}

}  // namespace vantorel::player::avm1::builtins
