#include "player/avm1/levels.h"

#include "player/avm1/level_host.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1 {

std::optional<int> level_of_name(std::string_view name, bool case_sensitive) {
  constexpr std::string_view kLevel = "_level";
  if (name.size() <= kLevel.size()) return std::nullopt;
  const std::string_view prefix = name.substr(0, kLevel.size());
  if (case_sensitive ? prefix != kLevel : !equal_ignoring_ascii_case(prefix, kLevel)) return std::nullopt;
  std::string_view digits = name.substr(kLevel.size());
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || n > 100000000) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

namespace {

// A level as scripts name it: "_level" or "_flash" (its old name), then the digits that
// follow, if any, taken as a 32-bit number with its sign ("_level" and "_level0a" are level
// 0, "_level4294967297" is level 1, "_level-1" none). A name with a separator in it is a path
// that starts at a level ("_level50/a"), not the level itself.
std::optional<int> script_level(std::string_view name, bool case_sensitive) {
  constexpr size_t kPrefix = 6;
  if (name.size() < kPrefix || name.find_first_of("/:.") != std::string_view::npos) return std::nullopt;
  const std::string_view prefix = name.substr(0, kPrefix);
  auto is = [&](std::string_view p) { return case_sensitive ? prefix == p : equal_ignoring_ascii_case(prefix, p); };
  if (!is("_level") && !is("_flash")) return std::nullopt;
  std::string_view digits = name.substr(kPrefix);
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    n = n * 10u + static_cast<uint32_t>(c - '0');
  }
  return static_cast<int32_t>(negative ? 0u - n : n);
}

}  // namespace

std::optional<Object*> level_named(Vm& vm, std::string_view name) {
  std::optional<int> n = script_level(name, vm.case_sensitive());
  if (!n) return std::nullopt;
  StageHost* host = vm.host();
  if (!host) return static_cast<Object*>(nullptr);
  if (*n == 0) return vm.clip_object(host->root());
  if (*n < 0) return static_cast<Object*>(nullptr);
  LevelHost* levels = host->levels();
  ClipId clip = levels ? levels->level(*n) : 0;
  return clip ? vm.clip_object(clip) : nullptr;
}

ClipId top_of(Vm& vm, ClipId clip) {
  StageHost* host = vm.host();
  if (!host) return 0;
  for (int guard = 0; clip && guard < 1000; ++guard) {
    ClipId up = host->parent(clip);
    if (!up) return clip;
    clip = up;
  }
  return clip;
}

std::string level_name(Vm& vm, ClipId top) {
  StageHost* host = vm.host();
  LevelHost* levels = host ? host->levels() : nullptr;
  if (!levels || !top || top == host->root()) return "_level0";
  std::optional<int> n = levels->level_number(top);
  return "_level" + std::to_string(n.value_or(0));
}

Object* root_of(Vm& vm, Object* clip) {
  StageHost* host = vm.host();
  if (!host) return nullptr;
  ClipObject* c = vm.as_clip(Value(clip));
  // A clip taken off the stage has no root any more.
  if (c && !host->exists(c->id)) return nullptr;
  LevelHost* levels = host->levels();
  if (!c || !levels) return vm.clip_object(host->root());
  // A loaded movie that locks its root is its own _root to the clips inside it.
  ClipId at = c->id;
  for (int guard = 0; guard < 1000; ++guard) {
    ClipId movie = levels->movie_root(at);
    if (!movie) break;
    if (Object* o = vm.clip_object(movie); o && o->own(vm.key("_lockroot")) && vm.to_boolean(vm.get(o, "_lockroot")))
      return o;
    ClipId up = host->parent(movie);
    if (!up) break;
    at = up;
  }
  ClipId top = top_of(vm, c->id);
  return vm.clip_object(top ? top : host->root());
}

std::string clip_url(Vm& vm, ClipId clip) {
  LevelHost* levels = vm.host() ? vm.host()->levels() : nullptr;
  std::optional<std::string> url = levels ? levels->url(clip) : std::nullopt;
  return url.value_or("");
}

}  // namespace vantorel::player::avm1
