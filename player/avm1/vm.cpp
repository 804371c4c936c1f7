#include "player/avm1/vm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "player/avm1/action_cache.h"
#include "player/avm1/builtins/builtins.h"
#include "player/avm1/convert.h"
#include "player/avm1/input_host.h"
#include "player/avm1/interpreter.h"
#include "player/avm1/level_host.h"
#include "player/avm1/levels.h"
#include "player/avm1/limits.h"
#include "player/avm1/machine.h"
#include "player/avm1/strings.h"
#include "player/avm1/text_host.h"
#include "player/avm1/video_host.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1 {

namespace {

constexpr const char* kClipPropertyNames[kClipPropertyCount] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible",
    "_width", "_height", "_rotation", "_target", "_framesloaded", "_name", "_droptarget",
    "_url", "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse"};

// Clips' own names ("_x", "_currentframe", ...) compare without case in every version.
std::optional<ClipProperty> clip_property_named(std::string_view name) {
  if (name.empty() || name[0] != '_') return std::nullopt;
  // The names by their lengths, sorted once.
  constexpr size_t kLongest = 16;
  static const auto by_length = [] {
    std::array<std::vector<int>, kLongest + 1> out;
    for (int i = 0; i < kClipPropertyCount; ++i) out[std::string_view(kClipPropertyNames[i]).size()].push_back(i);
    return out;
  }();
  if (name.size() > kLongest) return std::nullopt;
  for (int i : by_length[name.size()]) {
    if (equal_ignoring_ascii_case(name, kClipPropertyNames[i])) return static_cast<ClipProperty>(i);
  }
  return std::nullopt;
}

// "0", "17": an index into an array's dense store.
std::optional<size_t> array_index(std::string_view name) {
  if (name.empty() || name.size() > 10) return std::nullopt;
  if (name.size() > 1 && name[0] == '0') return std::nullopt;
  size_t v = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v >= limits::kMaxDenseArray) return std::nullopt;
  return v;
}

size_t utf8_length(const std::string& s) { return char_count(s); }

}  // namespace

const char* clip_property_name(ClipProperty p) { return kClipPropertyNames[static_cast<int>(p)]; }

Vm::Vm(int version, StageHost* host)
    : script_version(version), version_(version), host_(host), action_cache_(std::make_unique<ActionCache>()) {
  heap_.set_cap(limits::kMaxObjects);
  started = std::chrono::steady_clock::now();
  max_depth = limits::kMaxRecursion;
  frame_time = limits::kFrameTime;
  deadline_ = started + frame_time;
  install_builtins(*this);
}

Vm::~Vm() = default;

std::string Vm::key(std::string_view name) const {
  return case_sensitive() ? std::string(name) : ascii_lower(name);
}

std::string_view Vm::lowered_key(std::string_view name, std::string& buf) const {
  if (std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) return name;
  buf = ascii_lower(name);
  return buf;
}

void Vm::trace(const std::string& line) {
  if (on_trace) on_trace(line);
}

void Vm::note(const std::string& line) {
  if (on_note) on_note(line);
}

int64_t Vm::milliseconds() const {
  if (fixed_milliseconds) return *fixed_milliseconds;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
      .count();
}

uint32_t Vm::random() {
  // PCG32: small, fast and the same sequence on every machine.
  uint64_t old = random_state_;
  random_state_ = old * 6364136223846793005ull + 1442695040888963407ull;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

void Vm::begin_frame() {
  deadline_ = std::chrono::steady_clock::now() + frame_time;
  actions_ = 0;
  frame_bytes_ = 0;
  // The last frame's scripts may leave values for this frame's (Flash keeps them), but only
  // the newest few: a movie that leaves one each frame would fill the stack over a night.
  if (stack.size() > limits::kStackKeptBetweenFrames) {
    stack.erase(stack.begin(), stack.end() - limits::kStackKeptBetweenFrames);
  }
}

void Vm::charge(size_t bytes) {
  frame_bytes_ += bytes;
  if (frame_bytes_ > limits::kMaxFrameBytes) throw ScriptAbort{"scripts made too much memory this frame"};
}

void Vm::charge_outside(size_t bytes) {
  if (bytes > limits::kMaxOutsideBytes - std::min(outside->live, limits::kMaxOutsideBytes))
    throw ScriptAbort{"scripts hold too much bitmap memory"};
  outside->live += bytes;
  outside->since_collect += bytes;
}

void Vm::check_clock() {
  if (std::chrono::steady_clock::now() > deadline_) throw ScriptAbort{"script ran out of time"};
}

namespace {

// Spare storage kept for calls; deeper recursion makes its own.
constexpr size_t kSpareActivations = 64;

}  // namespace

Object* Vm::borrow_locals() {
  if (spare_locals_.empty()) return new Object(nullptr);
  Object* o = spare_locals_.back().release();
  spare_locals_.pop_back();
  return o;
}

void Vm::return_locals(Object* locals) {
  std::unique_ptr<Object> kept(locals);
  if (spare_locals_.size() >= kSpareActivations) return;
  kept->clear_properties();
  kept->set_proto(nullptr);
  spare_locals_.push_back(std::move(kept));
}

Vm::DepthGuard::DepthGuard(Vm& vm) : vm(vm) {
  // The frame script itself is the first level.
  if (++vm.depth_ >= vm.max_depth) {
    --vm.depth_;
    vm.disabled = true;
    throw ScriptAbort{"more than " + std::to_string(vm.max_depth) +
                      " levels of recursion; scripts in this movie are disabled"};
  }
}
Vm::DepthGuard::~DepthGuard() { --vm.depth_; }

void Vm::run_script(ClipId clip, std::span<const uint8_t> actions) {
  if (disabled || quit) return;
  Object* target = clip_object(clip);
  if (!target) return;
  guarded([&] {
    Activation act;
    act.code = actions;
    // A loaded movie's code runs by its own SWF version, its bytes kept while it runs.
    LevelHost* levels = host_ ? host_->levels() : nullptr;
    act.movie_version = levels ? levels->swf_version(clip) : 0;
    if (levels) act.movie = levels->movie(clip);
    act.version = act.movie_version ? act.movie_version : version_;
    act.scope = {{global, Scope::Kind::Global}, {target, Scope::Kind::Target}};
    act.this_value = target;
    act.target = act.base_clip = target;
    act.registers.resize(4);
    act.pool = constant_pool;
    // The frame's scripts share one operand stack: what one leaves, the next can pop (Flash's
    // own behaviour, which some movies rely on). begin_frame trims it. One run while another
    // script is under way keeps off that script's operands.
    const bool nested = scripts_running_ > 0;
    act.stack_base = nested ? stack.size() : 0;
    act.keep_stack = !nested;
    ++scripts_running_;
    struct Done {
      int& count;
      ~Done() { --count; }
    } done{scripts_running_};
    execute(*this, act);
  });
}

void Vm::run_timers(int64_t elapsed_ms, const std::function<void()>& settle) {
  movie_clock += std::max<int64_t>(elapsed_ms, 0);
  std::unordered_map<int, int> calls;
  std::optional<int64_t> fired_due;
  while (!disabled && !quit) {
    // The earliest due timer (the first made among equals) that may still run this frame.
    const Timer* next = nullptr;
    for (const Timer& t : timers) {
      if (t.due > movie_clock || calls[t.id] >= limits::kMaxTimerCallsPerFrame) continue;
      if (!next || t.due < next->due || (t.due == next->due && t.id < next->id)) next = &t;
    }
    if (settle && fired_due && (!next || next->due != *fired_due)) {
      // What settle runs may add or clear timers: pick again afterwards.
      fired_due.reset();
      settle();
      continue;
    }
    if (!next) return;
    fired_due = next->due;
    Timer fired = *next;
    ++calls[fired.id];
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.id == fired.id; });
    if (fired.repeat) {
      it->due += it->period;
    } else {
      timers.erase(it);
    }
    guarded([&] {
      Value fn = fired.fn;
      if (!fired.this_value.is_undefined()) fn = get_member(fired.this_value, fired.method);
      if (Object* f = fn.as_object(); f && f->kind() == Object::Kind::Function) call(fn, fired.this_value, fired.args);
    });
  }
}

void Vm::run_deferred() {
  std::vector<Deferred> due;
  for (auto it = deferred.begin(); it != deferred.end();) {
    if (--it->frames <= 0) {
      due.push_back(std::move(*it));
      it = deferred.erase(it);
    } else {
      ++it;
    }
  }
  for (Deferred& d : due) {
    if (disabled || quit) return;
    guarded([&] { d.run(*this); });
  }
}

void Vm::run_event(ClipId clip, std::string_view handler) {
  if (disabled || quit) return;
  // Only a clip a script has seen can have been given a handler.
  auto it = clips_.find(clip);
  if (it == clips_.end()) return;
  Object* target = it->second;
  guarded([&] {
    Value fn = get(target, handler);
    if (Object* f = fn.as_object(); f && f->kind() == Object::Kind::Function) call(fn, Value(target), {});
  });
}

void Vm::run_guarded(const std::function<void()>& run) {
  if (disabled || quit) return;
  guarded(run);
}

template <typename Run>
void Vm::guarded(Run run) {
  size_t base = stack.size();
  try {
    run();
    if (!pending_throw) return;
    Value v = std::move(*pending_throw);
    pending_throw.reset();
    throw ScriptThrow{std::move(v)};
  } catch (ScriptAbort& a) {
    note("script ended: " + a.why);
  } catch (ScriptThrow& t) {
    // Flash's debugger player reports an exception no try block caught.
    std::string what;
    try {
      what = to_string(t.value);
    } catch (...) {
    }
    trace("Warning: Uncaught exception, " + what);
  }
  stack.resize(std::min(stack.size(), base));
  callers.clear();
  constructing.clear();
  depth_ = 0;
  accessors_running_.clear();
  pending_throw.reset();
}

void Vm::collect() {
  std::vector<Object*> roots = {global,        object_proto, function_proto, array_proto,
                                string_proto,  number_proto, boolean_proto,  clip_proto,
                                error_proto,   object_ctor,  array_ctor};
  if (text_field_proto) roots.push_back(text_field_proto);
  if (button_proto) roots.push_back(button_proto);
  for (auto it = clips_.begin(); it != clips_.end();) {
    if (host_ && host_->exists(it->first)) {
      roots.push_back(it->second);
      ++it;
    } else {
      it = clips_.erase(it);
    }
  }
  for (const auto& [name, ctor] : registered_classes) roots.push_back(ctor);
  for (const Timer& t : timers) {
    for (const Value* v : {&t.fn, &t.this_value}) {
      if (Object* o = v->as_object()) roots.push_back(o);
    }
    for (const Value& v : t.args) {
      if (Object* o = v.as_object()) roots.push_back(o);
    }
  }
  for (const Value& v : stack) {
    if (Object* o = v.as_object()) roots.push_back(o);
  }
  for (const Deferred& d : deferred) {
    roots.insert(roots.end(), d.keep.begin(), d.keep.end());
    if (d.owner) roots.push_back(d.owner);
  }
  roots.insert(roots.end(), callers.begin(), callers.end());
  heap_.collect(roots);
  outside->since_collect = 0;
}

void Vm::collect_if_due() {
  if (heap_.made_since_collect() >= limits::kCollectEvery ||
      outside->since_collect >= limits::kCollectOutsideBytes)
    collect();
}

Object* Vm::new_object(Object* proto) {
  Object* o = heap_.make<Object>(proto);
  if (!o) throw ScriptAbort{"too many objects"};
  return o;
}

ArrayObject* Vm::new_array(std::vector<Value> elements) {
  charge(elements.size() * sizeof(Value));
  ArrayObject* a = heap_.make<ArrayObject>(array_proto);
  if (!a) throw ScriptAbort{"too many objects"};
  a->elements = std::move(elements);
  return a;
}

FunctionObject* Vm::new_native(NativeFunction f, bool constructor) {
  FunctionObject* fn = heap_.make<FunctionObject>(function_proto, f);
  if (!fn) throw ScriptAbort{"too many objects"};
  if (constructor) {
    Object* proto = new_object(object_proto);
    define(proto, "constructor", Value(fn));
    define(fn, "prototype", Value(proto));
  }
  return fn;
}

FunctionObject* Vm::new_script_function(std::shared_ptr<const ScriptCode> code, std::vector<Scope> scope,
                                        Object* base_clip) {
  FunctionObject* fn = heap_.make<FunctionObject>(function_proto, std::move(code), std::move(scope), base_clip);
  if (!fn) throw ScriptAbort{"too many objects"};
  // A function's own constructor is Function.
  if (const Property* c = function_proto->own(key("constructor"))) define(fn, "constructor", c->value);
  Object* proto = new_object(object_proto);
  define(proto, "constructor", Value(fn));
  // delete cannot take a function's prototype away.
  define(fn, "prototype", Value(proto), kDontEnum | kDontDelete);
  return fn;
}

Object* Vm::new_super(Object* home, const Value& this_value) {
  SuperObject* s = heap_.make<SuperObject>(home, this_value);
  if (!s) throw ScriptAbort{"too many objects"};
  int depth = 0;
  for (Object* c = this_value.as_object() ? this_value.as_object()->proto() : nullptr; c && depth < 1000;
       c = c->proto(), ++depth) {
    if (c == home) {
      s->depth = depth;
      break;
    }
  }
  return s;
}

Object* Vm::clip_object(ClipId clip) {
  if (!host_ || !clip || !host_->exists(clip)) return nullptr;
  auto it = clips_.find(clip);
  if (it != clips_.end()) return it->second;
  TextHost* text = host_->text();
  const bool field = text && text->is_field(clip);
  InputHost* input = host_->input();
  const bool button = !field && input && input->is_button(clip) && button_proto;
  VideoHost* videos = host_->videos();
  const bool video = !field && !button && video_proto && videos && videos->is_video(clip);
  Object* proto = field && text_field_proto ? text_field_proto
                  : button                  ? button_proto
                  : video                   ? video_proto
                                            : clip_proto;
  ClipObject* o = heap_.make<ClipObject>(proto, clip);
  if (!o) throw ScriptAbort{"too many objects"};
  o->text_field = field;
  if (field) builtins::text_field_made(*this, o);
  if (video) builtins::video_made(*this, o);
  clips_.emplace(clip, o);
  o->path = target_path(clip);
  if (clip == host_->root()) define(o, "$version", Value(kPlayerVersion));
  return o;
}

ClipObject* Vm::as_clip(const Value& v) const {
  Object* o = v.as_object();
  return o && o->kind() == Object::Kind::Clip ? static_cast<ClipObject*>(o) : nullptr;
}

ClipObject* Vm::live_clip(const Value& v) {
  ClipObject* c = as_clip(v);
  if (!c || !host_) return nullptr;
  if (host_->exists(c->id)) return c;
  std::string_view path = c->path;
  // "_level0.a.b": the level, then the names below it.
  const size_t level_end = path.find('.');
  std::optional<Object*> level = level_named(*this, path.substr(0, level_end));
  if (!level || !*level) return nullptr;
  path.remove_prefix(level_end == std::string_view::npos ? path.size() : level_end);
  ClipId at = static_cast<ClipObject*>(*level)->id;
  while (at && !path.empty()) {
    path.remove_prefix(1);  // the '.'
    size_t dot = path.find('.');
    at = host_->child(at, path.substr(0, dot), case_sensitive());
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot);
  }
  return at ? static_cast<ClipObject*>(clip_object(at)) : nullptr;
}

void Vm::define(Object* on, std::string_view name, Value v, uint16_t flags) {
  std::string k_buf;
  Property& p = on->put(key_view(name, k_buf), name, std::move(v), flags);
  p.flags = flags;
}

FunctionObject* Vm::define_method(Object* on, std::string_view name, NativeFunction f, uint16_t flags) {
  FunctionObject* fn = new_native(f);
  define(on, name, Value(fn), flags);
  return fn;
}

// ---- conversions ----

// Flash's ToPrimitive: a string conversion calls toString; any other calls valueOf alone and
// keeps what it returns, an object included (an object then counts as NaN, and as its
// toString where a string is wanted); without a valueOf the value is undefined.
Value Vm::to_primitive(const Value& v, Hint hint) {
  Object* o = v.as_object();
  if (!o) return v;
  if (as_clip(v) && hint != Hint::String) return v;
  // A date with no hint asks toString, as in ECMAScript (from SWF 6; SWF 5 adds dates' times).
  const bool date_as_string = hint == Hint::None && o->kind() == Object::Kind::Date && version_ >= 6;
  // __resolve is not asked for these two.
  // A getter that throws here makes the conversion go on without the method; the exception
  // follows once the action is done (Flash's order: trace(o) still prints).
  auto method = [&](std::string_view name) -> FunctionObject* {
    Value fn;
    try {
      fn = lookup(o, name, false);
    } catch (ScriptThrow& t) {
      if (!pending_throw) pending_throw = std::move(t.value);
      return nullptr;
    }
    Object* f = fn.as_object();
    return f && f->kind() == Object::Kind::Function ? static_cast<FunctionObject*>(f) : nullptr;
  };
  if (hint == Hint::String) {
    if (as_clip(v)) {
      ClipObject* clip = live_clip(v);
      return clip ? Value(target_path(clip->id)) : Value("");
    }
    // A toString that gives no string back leaves the type's name.
    if (FunctionObject* f = method("toString")) {
      Value out = call(Value(f), v, {});
      if (out.is_string()) return out;
    }
    if (o->kind() == Object::Kind::Function) return Value("[type Function]");
    return Value("[type Object]");
  }
  // A date with no hint calls toString as others call valueOf: its result kept, an object
  // included, and undefined without one.
  const char* name = date_as_string ? "toString" : "valueOf";
  if (FunctionObject* f = method(name)) return call(Value(f), v, {});
  return Value();
}

double Vm::primitive_to_number(const Value& p) { return p.is_object() ? std::nan("") : to_number(p); }

std::string Vm::to_string(const Value& v) {
  switch (v.type()) {
    case Value::Type::Undefined: return version_ >= 7 ? "undefined" : "";
    case Value::Type::Null: return "null";
    case Value::Type::Boolean:
      if (script_version < 5) return v.as_boolean() ? "1" : "0";
      return v.as_boolean() ? "true" : "false";
    case Value::Type::Number: return number_to_string(v.as_number());
    case Value::Type::String: return v.as_string();
    case Value::Type::Object: {
      Value p = to_primitive(v, Hint::String);
      return p.is_object() ? "[type Object]" : to_string(p);
    }
  }
  return "";
}

double Vm::to_number(const Value& v) {
  switch (v.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null: return version_ >= 7 ? std::nan("") : 0.0;
    case Value::Type::Boolean: return v.as_boolean() ? 1 : 0;
    case Value::Type::Number: return v.as_number();
    case Value::Type::String: {
      // SWF 4 reads the number a string starts with, and 0 when there is none.
      if (version_ < 5) {
        double n = parse_float(v.as_string());
        return std::isnan(n) ? 0.0 : n;
      }
      return string_to_number(v.as_string(), version_);
    }
    case Value::Type::Object: return primitive_to_number(to_primitive(v, Hint::Number));
  }
  return 0;
}

bool Vm::to_boolean(const Value& v) {
  switch (v.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null: return false;
    case Value::Type::Boolean: return v.as_boolean();
    case Value::Type::Number: return !std::isnan(v.as_number()) && v.as_number() != 0;
    case Value::Type::String: {
      if (version_ >= 7) return !v.as_string().empty();
      // As the string's number: SWF 4 reads the number it starts with.
      double n = to_number(v);
      return !std::isnan(n) && n != 0;
    }
    case Value::Type::Object: return true;
  }
  return false;
}

Object* Vm::to_object(const Value& v) {
  switch (v.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null: return nullptr;
    case Value::Type::Object: return v.as_object();
    case Value::Type::Boolean: {
      Object* o = new_object(boolean_proto);
      o->set_kind(Object::Kind::Boolean);
      o->primitive = v;
      return o;
    }
    case Value::Type::Number: {
      Object* o = new_object(number_proto);
      o->set_kind(Object::Kind::Number);
      o->primitive = v;
      return o;
    }
    case Value::Type::String: {
      Object* o = new_object(string_proto);
      o->set_kind(Object::Kind::String);
      o->primitive = v;
      define(o, "length", Value(static_cast<double>(utf8_length(v.as_string()))),
             kDontEnum | kDontDelete);
      return o;
    }
  }
  return nullptr;
}

std::string Vm::type_of(const Value& v) {
  switch (v.type()) {
    case Value::Type::Undefined: return "undefined";
    case Value::Type::Null: return "null";
    case Value::Type::Boolean: return "boolean";
    case Value::Type::Number: return "number";
    case Value::Type::String: return "string";
    case Value::Type::Object:
      if (ClipObject* c = as_clip(v)) {
        if (c->text_field) return version_ >= 6 ? "object" : "movieclip";
        InputHost* input = host_ ? host_->input() : nullptr;
        return input && input->is_button(c->id) ? "object" : "movieclip";
      }
      if (v.as_object()->kind() == Object::Kind::Function) return "function";
      return "object";
  }
  return "undefined";
}

std::string Vm::target_path(ClipId clip) {
  if (!host_) return "";
  std::vector<std::string> names;
  ClipId c = clip;
  for (int guard = 0; c && host_->parent(c) && guard < 1000; ++guard) {
    names.push_back(host_->name(c));
    c = host_->parent(c);
  }
  std::string path = level_name(*this, c);
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "." + *it;
  return path;
}

// _target's slash form: "/" for the root, "/a/b" below it.
std::string Vm::slash_path(ClipId clip) {
  std::string slash = target_path(clip);
  slash.erase(0, std::min(slash.find('.'), slash.size()));
  // A level above 0 keeps its name in front: "_level1/a".
  if (top_of(*this, clip) != host_->root()) slash = level_name(*this, top_of(*this, clip)) + slash;
  for (char& c : slash) {
    if (c == '.') c = '/';
  }
  return slash.empty() ? std::string("/") : slash;
}

// ---- properties ----

Value Vm::get_clip_special(ClipObject* clip, std::string_view name, bool& found, bool live) {
  found = false;
  if (!host_ || !(live || host_->exists(clip->id))) return Value();
  auto is = [&](std::string_view n) { return case_sensitive() ? name == n : equal_ignoring_ascii_case(name, n); };
  // A level's name comes before a child of that name.
  if (!name.empty() && name[0] == '_' && (version_ >= 5 || !is("_level0"))) {
    if (auto level = level_named(*this, name)) {
      found = true;
      return *level ? Value(*level) : Value();
    }
  }
  if (ClipId child = host_->child(clip->id, name, case_sensitive())) {
    found = true;
    return Value(clip_object(child));
  }
  // Every name below starts with an underscore.
  if (name.empty() || name[0] != '_') return Value();
  // A SWF 4 movie has no such names: they are its own variables.
  if (version_ < 5 && (is("_parent") || is("_root") || is("_level0") || is("_global"))) return Value();
  if (is("_parent")) {
    found = true;
    Object* p = clip_object(host_->parent(clip->id));
    return p ? Value(p) : Value();
  }
  if (is("_root")) {
    found = true;
    return Value(root_of(*this, clip));
  }
  if (is("_lockroot")) {
    found = true;
    return Value::boolean(false);
  }
  if (is("_global") && version_ >= 6) {
    found = true;
    return Value(global);
  }
  auto prop = clip_property_named(name);
  if (!prop) return Value();
  found = true;
  return clip_property(clip, *prop, true);
}

Value Vm::clip_property(ClipObject* clip, ClipProperty prop, bool live) {
  if (!host_ || !(live || host_->exists(clip->id))) return Value();
  switch (prop) {
    case ClipProperty::Name: return Value(host_->name(clip->id));
    case ClipProperty::Target: return Value(slash_path(clip->id));
    case ClipProperty::CurrentFrame: return Value(host_->current_frame(clip->id));
    case ClipProperty::TotalFrames:
    case ClipProperty::FramesLoaded: return Value(host_->total_frames(clip->id));
    case ClipProperty::Visible: return Value::boolean(host_->get_property(clip->id, prop) != 0);
    case ClipProperty::Url: return Value(clip_url(*this, clip->id));
    case ClipProperty::DropTarget: {
      InputHost* input = host_->input();
      ClipId under = input ? input->drop_target(clip->id) : 0;
      return Value(under ? slash_path(under) : std::string());
    }
    case ClipProperty::Quality: {
      static constexpr const char* kQualities[] = {"LOW", "MEDIUM", "HIGH", "BEST"};
      const int q = static_cast<int>(host_->get_property(clip->id, prop));
      return Value(kQualities[std::clamp(q, 0, 3)]);
    }
    case ClipProperty::HighQuality: {
      // LOW is 0, MEDIUM and HIGH 1, BEST 2.
      const int q = static_cast<int>(host_->get_property(clip->id, ClipProperty::Quality));
      return Value(q <= 0 ? 0 : q >= 3 ? 2 : 1);
    }
    case ClipProperty::FocusRect: {
      // Before SWF 6 there is one _focusrect, the movie's, as 1 or 0.
      InputHost* input = host_->input();
      if (!input) return version_ < 5 ? Value(1) : Value::null();
      if (version_ < 6) return Value(input->focus_rect(host_->root()).value_or(true) ? 1 : 0);
      auto shown = input->focus_rect(clip->id);
      return shown ? Value::boolean(*shown) : Value::null();
    }
    default: return Value(host_->get_property(clip->id, prop));
  }
}

bool Vm::set_clip_special(ClipObject* clip, std::string_view name, const Value& v, bool live) {
  auto prop = clip_property_named(name);
  if (!prop) return false;
  if (!host_ || !(live || host_->exists(clip->id))) return true;
  switch (*prop) {
    case ClipProperty::X:
    case ClipProperty::Y:
    case ClipProperty::XScale:
    case ClipProperty::YScale:
    case ClipProperty::Alpha:
    case ClipProperty::Rotation:
    case ClipProperty::Width:
    case ClipProperty::Height: {
      // undefined and null leave the property as it is, in every version, and so does a
      // string that starts with no number (which SWF 4 would otherwise count as 0).
      double n = v.is_nullish()                   ? std::nan("")
                 : v.is_string() && version_ < 5 ? parse_float(v.as_string())
                                                  : to_number(v);
      if (!std::isnan(n)) host_->set_property(clip->id, *prop, n);
      return true;
    }
    case ClipProperty::Visible: {
      // A number: what is none (undefined, null, NaN) leaves it as it is.
      const double n = v.is_nullish() ? std::nan("") : to_number(v);
      if (std::isnan(n)) return true;
      const bool was = host_->get_property(clip->id, *prop) != 0;
      host_->set_property(clip->id, *prop, n != 0 ? 1 : 0);
      if (InputHost* input = host_->input(); input && was && n == 0) input->hidden(clip->id);
      return true;
    }
    case ClipProperty::HighQuality: {
      // 0 is LOW, 2 and up BEST, anything else HIGH.
      const double n = v.is_nullish() ? std::nan("") : std::trunc(to_number(v));
      if (!std::isnan(n)) host_->set_property(clip->id, ClipProperty::Quality, n == 0 ? 0 : n >= 2 ? 3 : 2);
      return true;
    }
    case ClipProperty::Quality: {
      static constexpr std::string_view kQualities[] = {"low", "medium", "high", "best"};
      const std::string name = ascii_lower(to_string(v));
      for (int q = 0; q < 4; ++q)
        if (name == kQualities[q]) host_->set_property(clip->id, ClipProperty::Quality, q);
      return true;
    }
    case ClipProperty::SoundBufTime: {
      // Whole seconds; what no 32-bit integer holds is its lowest.
      const double n = v.is_nullish() ? std::nan("") : std::trunc(to_number(v));
      if (!std::isnan(n)) host_->set_property(clip->id, *prop, n >= -2147483648.0 && n <= 2147483647.0 ? n : -2147483648.0);
      return true;
    }
    case ClipProperty::FocusRect:
      if (InputHost* input = host_->input()) {
        ClipId on = version_ < 6 ? host_->root() : clip->id;
        // null and undefined unset a clip's, and leave the movie's as it is. A clip's other
        // than the root's is the value as a boolean.
        const bool root = on == host_->root();
        if (!root) {
          input->set_focus_rect(on, v.is_nullish() ? std::nullopt : std::optional<bool>(to_boolean(v)));
        } else if (auto shown = v.is_nullish() ? std::nullopt : focus_rect_shown(*this, v)) {
          input->set_focus_rect(on, shown);
        }
      }
      return true;
    case ClipProperty::Name:
      // From SWF 7 a NaN names it "0".
      if (DisplayHost* d = host_->display())
        d->rename(clip->id, version_ >= 7 && v.is_number() && std::isnan(v.as_number()) ? "0" : to_string(v));
      return true;
    default: return true;  // read-only or not kept
  }
}

Value Vm::get(Object* o, std::string_view name) { return lookup(o, name, true); }

Value Vm::lookup(Object* o, std::string_view name, bool resolve) {
  if (!o) return Value();
  if (o->kind() == Object::Kind::Clip) {
    // A reference to a clip that is gone, with none at its path, reads as nothing.
    o = live_clip(Value(o));
    if (!o) return Value();
  }
  std::string k_buf;
  std::string_view k = key_view(name, k_buf);
  if (k == "__proto__") {
    // super stands for the prototype its methods come from: its __proto__ is that one's.
    Object* p = o->proto();
    if (p && dynamic_cast<SuperObject*>(o)) p = p->proto();
    if (const Property* kept = p ? nullptr : o->own(k)) return kept->value;
    return p ? Value(p) : Value();
  }
  Object* self = o;
  int guard = 0;
  for (Object* cur = o; cur && guard < 1000; cur = cur->proto(), ++guard) {
    if (cur->kind() == Object::Kind::Array) {
      auto* a = static_cast<ArrayObject*>(cur);
      // addProperty's pair on an index or on length is read before the element store.
      if (const Property* p = a->properties().empty() ? nullptr : cur->own(k);
          p && p->getter && visible_in(p->flags, version_))
        return run_getter(cur, k, Value(self));
      if (k == "length") return Value(static_cast<double>(a->elements.size()));
      if (auto i = array_index(k); i && a->has_element(*i)) return a->elements[*i];
    }
    if (const Property* p = cur->own(k); p && visible_in(p->flags, version_)) {
      if (p->getter) return run_getter(cur, k, Value(self));
      if (p->setter) return Value();
      return p->value;
    }
    if (cur->kind() == Object::Kind::Clip && cur == self) {
      bool found = false;
      Value v = get_clip_special(static_cast<ClipObject*>(cur), name, found, true);
      if (found) return v;
    }
  }
  return resolve ? resolve_missing(self, k, name) : Value();
}

// A name found nowhere goes to the first __resolve along the chain that is an object: a
// function is asked for the value (with the name), anything else gives undefined. A
// primitive or a clip there is passed over, and so is a getter.
Value Vm::resolve_missing(Object* self, std::string_view key, std::string_view name) {
  if (key == "__resolve") return Value();
  int guard = 0;
  for (Object* cur = self; cur && guard < 1000; cur = cur->proto(), ++guard) {
    const Property* p = cur->own("__resolve");
    if (!p || !visible_in(p->flags, version_) || p->getter || p->setter) continue;
    Object* r = p->value.as_object();
    if (!r || r->kind() == Object::Kind::Clip) continue;
    if (r->kind() != Object::Kind::Function) return Value();
    Value fn = p->value;
    Value arg[1] = {Value(std::string(name))};
    return call(fn, Value(self), arg);
  }
  return Value();
}

Value Vm::get_member(const Value& base, std::string_view name) {
  if (base.is_string()) {
    std::string k_buf;
    if (key_view(name, k_buf) == "length") return Value(static_cast<double>(utf8_length(base.as_string())));
    // A String a script put in _global's place boxes the string: its object is asked.
    Value ctor = lookup(global, "String", false);
    if (Object* c = ctor.as_object(); c && c != string_ctor && c->kind() == Object::Kind::Function) {
      Value arg[1] = {base};
      return get(construct(ctor, arg).as_object(), name);
    }
    return get(string_proto, name);
  }
  if (base.is_number()) return get(number_proto, name);
  if (base.is_boolean()) return get(boolean_proto, name);
  return get(base.as_object(), name);
}

void Vm::set(Object* o, std::string_view name, Value v) {
  if (!o) return;
  if (o->kind() == Object::Kind::Clip) {
    o = live_clip(Value(o));
    if (!o) return;
  }
  if (o->kind() == Object::Kind::Clip && set_clip_special(static_cast<ClipObject*>(o), name, v, true)) return;
  std::string k_buf;
  std::string_view k = key_view(name, k_buf);
  if (k == "__proto__") {
    Object* p = v.as_object();
    // A chain that loops back would make every lookup endless.
    for (Object* c = p; c; c = c->proto()) {
      if (c == o) return;
    }
    o->set_proto(p);
    // A value that is no object lends nothing, but __proto__ reads it back.
    if (p) {
      o->remove(k);
    } else {
      o->put(k, name, v, kDontEnum);
    }
    return;
  }
  if (!o->watchers.empty()) v = watched(o, k, name, std::move(v));
  if (o->kind() == Object::Kind::Array) {
    auto* a = static_cast<ArrayObject*>(o);
    if (k == "length") {
      double n = to_number(v);
      if (std::isnan(n) || n < 0) return;
      if (n > static_cast<double>(a->elements.size() + limits::kMaxArrayJump) || n > limits::kMaxDenseArray) return;
      if (n > a->elements.size()) charge((static_cast<size_t>(n) - a->elements.size()) * sizeof(Value));
      a->resize(static_cast<size_t>(n));
      return;
    }
    if (auto i = array_index(k); i && *i < a->elements.size() + limits::kMaxArrayJump) {
      if (*i >= a->elements.size()) charge((*i + 1 - a->elements.size()) * sizeof(Value));
      a->set_element(*i, std::move(v));
      return;
    }
  }
  if (Property* p = o->own(k)) {
    // A property this version does not see is replaced by the one being set, except one
    // kept for SWF 7 and later alone: that takes the value and stays hidden.
    if (!visible_in(p->flags, version_)) {
      bool kept_for_7 = (p->flags & kOnlyFrom7) && visible_in(p->flags & ~kOnlyFrom7, version_);
      if (!kept_for_7) {
        p->flags &= ~kVersionFlags;
        p->getter = p->setter = nullptr;
      } else {
        if (!p->getter && !p->setter && !(p->flags & kReadOnly)) p->value = std::move(v);
        return;
      }
    }
    if (p->setter) {
      run_setter(o, k, Value(o), v);
      return;
    }
    if (p->getter && version_ < 7 && p->busy) p->value = std::move(v);
    if (p->getter || (p->flags & kReadOnly)) return;
    p->value = std::move(v);
    return;
  }
  int guard = 0;
  for (Object* cur = o->proto(); cur && guard < 1000; cur = cur->proto(), ++guard) {
    // A setter up the chain runs even where this version does not see its property, unless
    // the property is kept for SWF 8 and later.
    if (Property* p = cur->own(k);
        p && visible_in(p->flags & ~(kHiddenIn6 | kOnlyFrom7), version_) && (p->setter || p->getter)) {
      if (p->setter) run_setter(cur, k, Value(o), v);
      return;
    }
  }
  o->put(k, name, std::move(v));
}

Value Vm::run_getter(Object* owner, std::string_view key, const Value& self) {
  Property* p = owner->own(key);
  if (!p || !p->getter) return Value();
  if (version_ >= 7) return call_accessor(p->getter, owner, key, self, {});
  if (p->busy) return p->value;
  p->busy = true;
  Object* getter = p->getter;
  struct Leave {
    Object* owner;
    std::string_view key;
    ~Leave() {
      if (Property* q = owner->own(key)) q->busy = false;
    }
  } leave{owner, key};
  return call_accessor(getter, owner, key, self, {});
}

void Vm::run_setter(Object* owner, std::string_view key, const Value& self, const Value& v) {
  Property* p = owner->own(key);
  if (!p || !p->setter) return;
  Value arg[1] = {v};
  if (version_ >= 7) {
    call_accessor(p->setter, owner, key, self, arg);
    return;
  }
  if (p->busy) {
    p->value = v;
    return;
  }
  // The value set is kept once the setter is done, whatever it set meanwhile.
  p->busy = true;
  Object* setter = p->setter;
  struct Leave {
    Object* owner;
    std::string_view key;
    const Value& v;
    ~Leave() {
      if (Property* q = owner->own(key)) {
        q->busy = false;
        if (q->setter) q->value = v;
      }
    }
  } leave{owner, key, v};
  call_accessor(setter, owner, key, self, arg);
}

// A movie's getters and setters nest only so deep, each property on its own (Flash's limit,
// below the recursion budget): past it a get gives undefined and a set does nothing, and the
// script goes on. Two properties that call each other run twice as deep. The built-ins' own
// (a field's text) count against the recursion budget alone.
Value Vm::call_accessor(Object* fn, Object* owner, std::string_view key, const Value& this_value,
                        std::span<const Value> args) {
  bool scripted = fn->kind() == Object::Kind::Function && static_cast<FunctionObject*>(fn)->code;
  if (!scripted) return call(Value(fn), this_value, args);
  int nested = 0;
  for (const auto& [o, k] : accessors_running_) nested += o == owner && k == key;
  if (nested >= limits::kMaxAccessorNesting) return Value();
  accessors_running_.emplace_back(owner, std::string(key));
  struct Leave {
    std::vector<std::pair<const Object*, std::string>>& running;
    ~Leave() {
      if (!running.empty()) running.pop_back();
    }
  } leave{accessors_running_};
  return call(Value(fn), this_value, args);
}

void Vm::accessor_made(const Object* owner, std::string_view key) {
  for (auto& [o, k] : accessors_running_) {
    if (o == owner && k == key) o = nullptr;
  }
}

Value Vm::watched(Object* o, std::string_view key, std::string_view name, Value v) {
  auto find = [&]() -> Object::Watcher* {
    for (Object::Watcher& w : o->watchers) {
      if (w.key == key) return &w;
    }
    return nullptr;
  };
  Object::Watcher* w = find();
  if (!w || w->running) return v;
  w->running = true;
  // The old value is the one stored: a getter is not asked for it.
  Value old;
  bool stored = false;
  int guard = 0;
  for (Object* cur = o; cur && !stored && guard < 1000; cur = cur->proto(), ++guard) {
    if (const Property* p = cur->own(key); p && visible_in(p->flags, version_)) {
      old = p->value;
      stored = true;
    }
  }
  if (!stored) old = get(o, name);
  Value args[4] = {Value(std::string(name)), std::move(old), std::move(v), w->user_data};
  Value callback(w->callback);
  // The callback may watch or unwatch, so the watcher is looked for again afterwards.
  // Before SWF 7 the property's own getter and setter rest while its watcher runs.
  auto accessors = [&]() -> Property* {
    Property* p = version_ < 7 ? o->own(key) : nullptr;
    return p && (p->getter || p->setter) ? p : nullptr;
  };
  Property* resting = accessors();
  bool was_busy = resting && resting->busy;
  if (resting) resting->busy = true;
  auto done = [&] {
    if (Object::Watcher* again = find()) again->running = false;
    if (Property* p = accessors(); p && !was_busy) p->busy = false;
  };
  try {
    Value kept = call(callback, Value(o), args);
    done();
    return kept;
  } catch (ScriptThrow&) {
    done();
    // The property is left undefined and the exception goes on.
    if (Property* p = o->own(key); p && !p->getter && !p->setter && !(p->flags & kReadOnly)) p->value = Value();
    throw;
  } catch (...) {
    done();
    throw;
  }
}

void Vm::set_member(const Value& base, std::string_view name, Value v) {
  set(base.as_object(), name, std::move(v));
}

bool Vm::has(Object* o, std::string_view name) {
  std::string k_buf;
  std::string_view k = key_view(name, k_buf);
  if (k == "__proto__" && o && o->proto()) return true;
  int guard = 0;
  for (Object* cur = o; cur && guard < 1000; cur = cur->proto(), ++guard) {
    if (const Property* p = cur->own(k); p && visible_in(p->flags, version_)) return true;
    if (cur->kind() == Object::Kind::Array) {
      auto* a = static_cast<ArrayObject*>(cur);
      if (k == "length") return true;
      if (auto i = array_index(k); i && a->has_element(*i)) return true;
    }
    if (cur->kind() == Object::Kind::Clip && cur == o) {
      bool found = false;
      get_clip_special(static_cast<ClipObject*>(cur), name, found);
      if (found) return true;
    }
  }
  return false;
}

bool Vm::get_if_present(Object* o, std::string_view name, Value& out) {
  // An own property that holds a plain value is the one lookup would give (a clip that is
  // gone reads through to another one: that takes the long way).
  if (o && o->kind() != Object::Kind::Array && (o->kind() != Object::Kind::Clip || (host_ && host_->exists(static_cast<ClipObject*>(o)->id)))) {
    std::string k_buf;
    std::string_view k = key_view(name, k_buf);
    if (k != "__proto__") {
      if (const Property* p = o->own(k); p && visible_in(p->flags, version_) && !p->getter && !p->setter) {
        out = p->value;
        return true;
      }
    }
  }
  if (!has(o, name)) return false;
  out = get(o, name);
  return true;
}

bool Vm::remove(Object* o, std::string_view name) {
  if (!o) return false;
  std::string k_buf;
  std::string_view k = key_view(name, k_buf);
  if (o->kind() == Object::Kind::Array) {
    auto* a = static_cast<ArrayObject*>(o);
    if (auto i = array_index(k); i && *i < a->elements.size()) {
      bool had = a->has_element(*i);
      a->make_hole(*i);
      return had;
    }
  }
  return o->remove(k);
}

// Flash pushes the names of the object and then of each prototype, each in the order they
// were made, and the loop pops them: so the last made of the farthest prototype comes first.
std::vector<std::string> Vm::enumerate(Object* o) {
  std::vector<std::string> pushed;
  std::unordered_set<std::string> seen;
  // A clip's children by their instance names come before its own properties.
  if (ClipObject* clip = as_clip(Value(o)); clip && host_ && host_->display() && host_->exists(clip->id)) {
    for (std::string& n : host_->display()->child_names(clip->id)) {
      if (seen.insert(case_sensitive() ? n : ascii_lower(n)).second) pushed.push_back(std::move(n));
    }
  }
  int guard = 0;
  for (Object* cur = o; cur && guard < 1000; cur = cur->proto(), ++guard) {
    if (cur->kind() == Object::Kind::Array) {
      // Elements and named properties alike in the order they were made.
      auto* a = static_cast<ArrayObject*>(cur);
      a->stamp_new();
      std::vector<std::pair<uint32_t, std::string>> made;
      for (size_t i = 0; i < a->elements.size(); ++i) {
        if (!a->has_element(i)) continue;
        std::string n = std::to_string(i);
        if (seen.insert(n).second) made.emplace_back(a->born[i], std::move(n));
      }
      for (const Property& p : cur->properties()) {
        if (!seen.insert(p.key).second) continue;
        if (!(p.flags & kDontEnum)) made.emplace_back(p.born, p.name);
      }
      std::stable_sort(made.begin(), made.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      for (auto& m : made) pushed.push_back(std::move(m.second));
      continue;
    }
    for (const Property& p : cur->properties()) {
      if (!seen.insert(p.key).second) continue;
      if (!(p.flags & kDontEnum)) pushed.push_back(p.name);
    }
  }
  return {pushed.rbegin(), pushed.rend()};
}

bool Vm::instance_of(const Value& v, Object* constructor) {
  Object* o = v.as_object();
  if (!o || !constructor) return false;
  Value proto = get(constructor, "prototype");
  Object* p = proto.as_object();
  // new with no prototype (TextField's before SWF 6) leaves __proto__ undefined: the same
  // undefined the constructor's prototype is.
  if (!p) return proto.is_undefined() && !o->proto() && o->kind() == Object::Kind::Plain;
  // A prototype also stands for the interfaces it implements, and theirs in turn.
  std::vector<Object*> seen;
  std::function<bool(Object*, int)> implements = [&](Object* proto, int depth) {
    if (proto == p) return true;
    if (depth > 32 || std::find(seen.begin(), seen.end(), proto) != seen.end()) return false;
    seen.push_back(proto);
    for (Object* iface : proto->interfaces) {
      Object* ip = get(iface, "prototype").as_object();
      if (ip && implements(ip, depth + 1)) return true;
    }
    return false;
  };
  int guard = 0;
  for (Object* cur = o->proto(); cur && guard < 1000; cur = cur->proto(), ++guard) {
    if (implements(cur, 0)) return true;
  }
  return false;
}

// ---- calls ----

Value Vm::call(const Value& fn, const Value& this_value, std::span<const Value> args) {
  Object* o = fn.as_object();
  if (!o || o->kind() != Object::Kind::Function) return Value();
  auto* f = static_cast<FunctionObject*>(o);
  if (f->native) {
    DepthGuard guard(*this);
    CallInfo info{this_value, args, f, false};
    return f->native(*this, info);
  }
  return call_script(*this, f, this_value, args, nullptr);
}

Value Vm::construct(const Value& fn, std::span<const Value> args) {
  Object* o = fn.as_object();
  if (!o || o->kind() != Object::Kind::Function) return Value();
  auto* f = static_cast<FunctionObject*>(o);
  Value proto_value = get(f, "prototype");
  Object* proto = proto_value.as_object();
  bool array = false;
  int guard = 0;
  for (Object* c = proto; c && guard < 1000; c = c->proto(), ++guard) array = array || c == array_proto;
  Object* self = array ? static_cast<Object*>(new_array()) : new_object(proto);
  self->set_proto(proto);
  // A prototype that is no object lends nothing, but __proto__ still reads it.
  if (!proto && !proto_value.is_undefined()) define(self, "__proto__", proto_value);
  // SWF 5 objects know their constructor only by the name constructor.
  if (version_ >= 6) define(self, "__constructor__", fn);
  if (version_ < 7) define(self, "constructor", fn);
  if (f->native) {
    DepthGuard depth(*this);
    CallInfo info{Value(self), args, f, true};
    refused_construction_ = false;
    Value r = f->native(*this, info);
    if (std::exchange(refused_construction_, false)) return Value();
    return r.is_object() ? r : Value(self);
  }
  next_call_constructs = true;
  call_script(*this, f, Value(self), args, nullptr);
  return Value(self);
}

}  // namespace vantorel::player::avm1
