// Variables by name along the scope chain, and the two path syntaxes: slash paths with a
// colon before the variable ("/a/b:x", "../x") and dot paths ("_root.a.x").
#include <string>
#include <vector>

#include "player/avm1/levels.h"
#include "player/avm1/machine.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1 {

namespace {

// The root "/" and _root name for the script running in act: its level's, or its loaded
// movie's when that locks its root.
Object* root_object(Vm& vm, Activation& act) { return root_of(vm, act.base_clip ? act.base_clip : act.target); }

Object* parent_of(Vm& vm, Object* o) {
  ClipObject* clip = vm.as_clip(Value(o));
  if (!clip || !vm.host()) return nullptr;
  return vm.clip_object(vm.host()->parent(clip->id));
}

// Names every scope knows without a lookup; nullopt for ordinary names.
std::optional<Value> special_name(Vm& vm, Activation& act, std::string_view name) {
  // SWF 4 code knows none of these: "this", "_root"... are ordinary variables there.
  if (act.version < 5) return std::nullopt;
  if (name.empty() || (name[0] != '_' && name[0] != 't' && name[0] != 's' && name[0] != 'T' && name[0] != 'S'))
    return std::nullopt;
  // "this" exactly, or before SWF 7 in any case outside functions (Flash's own quirk).
  if (name == "this" || (!vm.case_sensitive() && !act.callee && equal_ignoring_ascii_case(name, "this"))) {
    if (!act.this_by_name) return act.base_clip ? Value(act.base_clip) : Value();
    return act.this_value.is_undefined() && act.target ? Value(act.target) : act.this_value;
  }
  if (act.callee && (name == "super" || (!vm.case_sensitive() && equal_ignoring_ascii_case(name, "super")))) {
    if (!act.super_by_name) return Value();
    if (!vm.has(act.locals, name)) return make_super(vm, act);
  }
  return std::nullopt;
}

// _global, _root and _parent, when no scope has a variable of that name.
// In SWF 4 code they are names only as the first step of a path ("_level0/a:x").
std::optional<Value> global_name(Vm& vm, Activation& act, std::string_view name, bool in_path = false) {
  if ((act.version < 5 && !in_path) || name.empty() || name[0] != '_') return std::nullopt;
  // From SWF 7 these names keep their case too.
  auto is = [&](std::string_view n) { return vm.case_sensitive() ? name == n : equal_ignoring_ascii_case(name, n); };
  // SWF 5 has no _global: the name is an ordinary (undefined) variable there.
  if (is("_global") && vm.version() >= 6) return Value(vm.global);
  if (is("_root")) {
    Object* r = root_object(vm, act);
    return r ? Value(r) : Value();
  }
  if (auto level = level_named(vm, name)) return *level ? Value(*level) : Value();
  if (is("_parent")) {
    Object* p = parent_of(vm, act.target);
    return p ? Value(p) : Value();
  }
  return std::nullopt;
}

bool has_path_syntax(std::string_view name) {
  return name.find_first_of(":/.") != std::string_view::npos;
}

// One step of a path from a clip or object: a special name or a member. A clip's child of
// that name comes before a variable of the clip's. by_name: the first step of a variable's
// path, which may also be "this" or a variable in scope; a target path's first step names a
// child of the target (or _root, _parent, _levelN) only.
Value step(Vm& vm, Activation& act, const Value& from, std::string_view segment, bool first, bool by_name) {
  if (ClipObject* clip = vm.live_clip(from)) {
    if (ClipId child = vm.host()->child(clip->id, segment, vm.case_sensitive())) return Value(vm.clip_object(child));
  }
  if (first) {
    if (by_name) {
      if (auto v = special_name(vm, act, segment)) return *v;
    }
    if (auto v = global_name(vm, act, segment, true)) return *v;
    // The first name is a child of the current target, else a variable in scope.
    Value own = vm.get(from.as_object(), segment);
    if (!own.is_undefined() || !by_name) return own;
    for (auto it = act.scope.rbegin(); it != act.scope.rend(); ++it) {
      if (Value v; vm.get_if_present(it->object, segment, v)) return v;
    }
    return Value();
  }
  if (equal_ignoring_ascii_case(segment, "_parent")) {
    Object* p = parent_of(vm, from.as_object());
    return p ? Value(p) : Value();
  }
  return vm.get_member(from, segment);
}

// Walks a target path. Names are separated by '/' and ':' and, until a '/' has been seen,
// by '.' too (after a slash a dot is part of the name). Colons before a name are passed over;
// ".." followed by a separator (or the end) steps up to the parent; an empty name fails the
// whole path ("a//b", "a::" at the end, "a.." in dot syntax). keep_last: the last step's
// value comes back whatever it is (a string too).
Value resolve_path_value(Vm& vm, Activation& act, std::string_view path, bool keep_last = false,
                         bool by_name = true) {
  // After a tellTarget to a clip that does not exist (or no longer does), paths start at the
  // root.
  Object* start = act.target;
  if (vm.as_clip(Value(start)) && !vm.live_clip(Value(start))) start = nullptr;
  if (!start && act.base_clip) start = root_object(vm, act);
  Value cur = start ? Value(start) : Value();
  bool first = true;
  bool slash = false;
  size_t i = 0;
  const size_t n = path.size();
  if (n > 0 && path[0] == '/') {
    Object* r = root_object(vm, act);
    cur = r ? Value(r) : Value();
    first = false;
    slash = true;
    i = 1;
  }
  auto separator = [&](char c) { return c == '/' || c == ':' || (c == '.' && !slash); };
  while (i < n) {
    const size_t colons = i;
    while (i < n && path[i] == ':') ++i;
    const bool after_colon = i > colons || (i > 0 && path[i - 1] == ':');
    // Colons ending a dot path end it; a slash after a colon starts again at the root.
    if (i == n && !slash) break;
    if (after_colon && i < n && path[i] == '/') {
      Object* r = root_object(vm, act);
      cur = r ? Value(r) : Value();
      first = false;
      slash = true;
      ++i;
      continue;
    }
    if (path.compare(i, 2, "..") == 0 && (i + 2 == n || path[i + 2] == '/' || path[i + 2] == ':')) {
      Object* p = parent_of(vm, cur.as_object());
      if (!p) return Value();
      cur = Value(p);
      first = false;
      i += 2;
      if (i < n) {
        if (path[i] == '/') slash = true;
        ++i;
      }
      continue;
    }
    size_t j = i;
    while (j < n && !separator(path[j])) ++j;
    if (j == i) return Value();
    cur = step(vm, act, cur, path.substr(i, j - i), first, by_name);
    first = false;
    if (!cur.is_object() && !(keep_last && j == n)) return Value();
    if (j < n && path[j] == '/') slash = true;
    i = j + 1;
    // In dot syntax a run of dots after a name is one separator.
    while (!slash && i < n && path[i] == '.' && path[j] == '.') ++i;
  }
  return cur;
}

// "a/b:x" -> ("a/b", "x"); "a.b.x" -> ("a.b", "x"): the variable is what follows the last
// colon or dot; nullopt when there is neither.
std::optional<std::pair<std::string_view, std::string_view>> split_variable(std::string_view name) {
  size_t at = name.find_last_of(":.");
  if (at == std::string_view::npos) return std::nullopt;
  return std::pair{name.substr(0, at), name.substr(at + 1)};
}

}  // namespace

SuperObject* as_super(const Value& v) { return dynamic_cast<SuperObject*>(v.as_object()); }

Value make_super(Vm& vm, Activation& act) {
  if (!act.super_base) return Value();
  return Value(vm.new_super(act.super_base, act.this_value));
}

ClipObject* target_clip(Vm& vm, Activation& act) {
  // A tellTarget whose clip does not exist sends the timeline actions to the root.
  Object* to = act.target ? act.target : (act.base_clip ? root_object(vm, act) : nullptr);
  ClipObject* c = vm.as_clip(Value(to));
  if (!c || !vm.host() || !vm.host()->exists(c->id)) return nullptr;
  return c;
}

Object* resolve_target(Vm& vm, Activation& act, std::string_view path) {
  // The current target; none after a tellTarget to a clip that does not exist.
  if (path.empty()) return act.target;
  // A target path names clips from the target: the scope chain's variables take no part.
  Value v = resolve_path_value(vm, act, path, true, false);
  // A path to a string, number or boolean names no clip, and Flash says why.
  if (v.is_string() || v.is_number() || v.is_boolean()) {
    vm.trace("Parameters of primitive types are no longer coerced into the required type - Object.");
    return nullptr;
  }
  return v.as_object();
}

// A scope that is a clip taken off the stage stands for the root from then on.
Object* live_scope(Vm& vm, Object* o) {
  ClipObject* clip = vm.as_clip(Value(o));
  if (!clip || !vm.host() || vm.host()->exists(clip->id)) return o;
  Object* r = vm.clip_object(vm.host()->root());
  return r ? r : o;
}

Object* path_variable_base(Vm& vm, Activation& act, std::string_view name) {
  auto parts = has_path_syntax(name) ? split_variable(name) : std::nullopt;
  if (!parts || parts->first.empty()) return nullptr;
  return resolve_path_value(vm, act, parts->first).as_object();
}

Value get_variable(Vm& vm, Activation& act, std::string_view name, const Scope** found) {
  if (found) *found = nullptr;
  if (auto v = special_name(vm, act, name)) return *v;
  // A name with a path in it is the path's (a local of that very name is not seen).
  const bool path = has_path_syntax(name) && split_variable(name);
  for (auto it = act.scope.rbegin(); it != act.scope.rend() && !path; ++it) {
    // SWF 4 code sees no globals (Infinity, NaN... are undefined there).
    if (it->kind == Scope::Kind::Global && act.version < 5) continue;
    Object* o = live_scope(vm, it->object);
    if (Value v; vm.get_if_present(o, name, v)) {
      if (found) *found = &*it;
      return v;
    }
  }
  if (auto v = path ? std::nullopt : global_name(vm, act, name)) return *v;
  if (has_path_syntax(name)) {
    if (auto parts = split_variable(name)) {
      // ":x" and ".x" name no object.
      if (parts->first.empty()) return Value();
      Value base = resolve_path_value(vm, act, parts->first);
      if (!base.is_object()) return Value();
      return vm.get_member(base, parts->second);
    }
    // A slash path alone names a clip ("/a/b"), never another value on the way.
    Value v = resolve_path_value(vm, act, name);
    return vm.as_clip(v) ? v : Value();
  }
  return Value();
}

void set_variable(Vm& vm, Activation& act, std::string_view name, Value v) {
  // `this` is the activation's own and may be replaced.
  if (name == "this" && act.version >= 5) {
    act.this_value = std::move(v);
    return;
  }
  if (has_path_syntax(name)) {
    if (auto parts = split_variable(name)) {
      Value base = parts->first.empty() ? Value(root_object(vm, act)) : resolve_path_value(vm, act, parts->first);
      vm.set(base.as_object(), parts->second, std::move(v));
      return;
    }
  }
  // _global is changed only by name (_global.x = ...): an assignment to a name only it has
  // makes a variable of the timeline, as in Flash ("color = 8" leaves Color alone).
  for (auto it = act.scope.rbegin(); it != act.scope.rend(); ++it) {
    Object* o = live_scope(vm, it->object);
    if (it->kind != Scope::Kind::Global && vm.has(o, name)) {
      vm.set(o, name, std::move(v));
      return;
    }
  }
  vm.set(act.target ? live_scope(vm, act.target) : vm.global, name, std::move(v));
}

void define_local(Vm& vm, Activation& act, std::string_view name, Value v) {
  // Outside functions "var /a:x" and "var _root.x" set the variable the path names (inside
  // one they are locals of that name).
  if (!act.locals && has_path_syntax(name)) {
    if (auto parts = split_variable(name)) {
      Value base = parts->first.empty() ? Value(root_object(vm, act)) : resolve_path_value(vm, act, parts->first);
      if (base.is_object()) vm.set(base.as_object(), parts->second, std::move(v));
      return;
    }
  }
  // A with block's object that has the name itself takes the value.
  std::string k_buf;
  const std::string_view k = vm.key_view(name, k_buf);
  for (auto it = act.scope.rbegin(); it != act.scope.rend() && it->kind == Scope::Kind::With; ++it) {
    if (it->object->own(k)) {
      vm.set(it->object, name, std::move(v));
      return;
    }
  }
  // A function's var cannot be deleted.
  if (act.locals) {
    act.locals->put(k, name, std::move(v), kDontDelete);
    return;
  }
  vm.set(act.target ? act.target : vm.global, name, std::move(v));
}

void declare_local(Vm& vm, Activation& act, std::string_view name) {
  Object* where = act.locals ? act.locals : act.target;
  std::string_view own = name;
  if (!act.locals && has_path_syntax(name)) {
    if (auto parts = split_variable(name)) {
      Value base = parts->first.empty() ? Value(root_object(vm, act)) : resolve_path_value(vm, act, parts->first);
      where = base.as_object();
      own = parts->second;
    }
  }
  if (where && !vm.has(where, own)) define_local(vm, act, name, Value());
}

bool delete_variable(Vm& vm, Activation& act, std::string_view name) {
  if (has_path_syntax(name)) {
    if (auto parts = split_variable(name)) {
      Value base = parts->first.empty() ? Value(root_object(vm, act)) : resolve_path_value(vm, act, parts->first, true);
      // A path to a string, number or boolean deletes nothing, and Flash says why.
      if (base.is_string() || base.is_number() || base.is_boolean()) {
        vm.trace("Parameters of primitive types are no longer coerced into the required type - Object.");
        return false;
      }
      return vm.remove(base.as_object(), parts->second);
    }
  }
  for (auto it = act.scope.rbegin(); it != act.scope.rend(); ++it) {
    if (vm.has(it->object, name)) return vm.remove(it->object, name);
  }
  return false;
}

}  // namespace vantorel::player::avm1
