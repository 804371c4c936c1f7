// GetURL and GetURL2 where they load something: loadVariables and loadVariablesNum read
// name=value pairs from a file beside the movie into a clip; loadMovie and loadMovieNum are
// routed to the clip loader. Any other URL goes nowhere: a movie opens no window and no page.
#include "player/avm1/actions_url.h"

#include "player/avm1/builtins/loading.h"
#include "player/avm1/levels.h"
#include "player/avm1/machine.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1 {

namespace {

// GetURL2's flags.
constexpr uint8_t kLoadTarget = 0x40;
constexpr uint8_t kLoadVariables = 0x80;

// path: the target already read as a string (when it is no clip).
Object* clip_of(Vm& vm, Activation& act, const Value& target, const std::string& path) {
  if (vm.as_clip(target)) return target.as_object();
  if (auto level = level_named(vm, path)) return *level;
  return resolve_target(vm, act, path);
}

}  // namespace

bool url_action(Vm& vm, Activation& act, const Value& url, const Value& target, uint8_t flags) {
  // The target is read first (an object's toString), then the URL.
  std::string t = vm.as_clip(target) ? std::string() : vm.to_string(target);
  std::string u = vm.to_string(url);
  if (equal_ignoring_ascii_case(std::string_view(u).substr(0, 10), "fscommand:")) return false;
  if (flags & kLoadVariables) {
    Object* clip = clip_of(vm, act, target, t);
    if (!clip) {
      vm.note("not loaded: " + u + ": no clip " + t);
      return true;
    }
    builtins::load_variables(vm, clip, u);
    return true;
  }
  std::optional<int> level = level_of_name(t);
  if ((flags & kLoadTarget) || level) {
    // A level with nothing in it yet is made when the file comes.
    Object* clip = clip_of(vm, act, target, t);
    if (u.empty()) {
      builtins::unload_clip(vm, clip);
    } else {
      builtins::load_movie(vm, clip, u, nullptr, clip || !level ? -1 : *level);
    }
    return true;
  }
  vm.note("not opened: " + u + ": a movie opens no page");
  return true;
}

}  // namespace vantorel::player::avm1
