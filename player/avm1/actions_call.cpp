// Call: runs the DoAction of another frame, of this clip or of one a path names, at once and
// in that clip's context, without going there.
#include <cmath>
#include <cstdlib>

#include "player/avm1/convert.h"
#include "player/avm1/display_host.h"
#include "player/avm1/level_host.h"
#include "player/avm1/machine.h"

namespace vantorel::player::avm1 {

void call_frame(Vm& vm, Activation& act, const Value& frame) {
  std::string text = vm.to_string(frame);
  ClipObject* clip = target_clip(vm, act);
  // "path:frame" (the path may end in a slash) names another clip's frame.
  size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    clip = vm.as_clip(Value(resolve_target(vm, act, text.substr(0, colon))));
    text = text.substr(colon + 1);
  }
  StageHost* host = vm.host();
  DisplayHost* display = host ? host->display() : nullptr;
  if (!clip || !display || !host->exists(clip->id)) return;
  // A whole number is a frame counting from 1; anything else a label.
  int f = 0;
  char* end = nullptr;
  double n = std::strtod(text.c_str(), &end);
  if (!text.empty() && end && *end == 0 && std::isfinite(n) && n == std::trunc(n)) {
    if (n < 1 || n > host->total_frames(clip->id)) return;
    f = static_cast<int>(n);
  } else if (auto at = host->frame_of_label(clip->id, text)) {
    f = *at;
  } else {
    return;
  }
  LevelHost* levels = host->levels();
  for (std::span<const uint8_t> code : display->frame_actions(clip->id, f)) {
    // A frame that calls itself counts against the recursion budget like a function.
    Vm::DepthGuard depth(vm);
    Activation called;
    called.code = code;
    called.movie_version = levels ? levels->swf_version(clip->id) : 0;
    if (levels) called.movie = levels->movie(clip->id);
    called.version = called.movie_version ? called.movie_version : act.version;
    called.scope = {{vm.global, Scope::Kind::Global}, {clip, Scope::Kind::Target}};
    called.this_value = clip;
    called.target = called.base_clip = clip;
    called.registers.resize(4);
    called.pool = vm.constant_pool;
    called.stack_base = vm.stack.size();
    execute(vm, called);
    // The clip may have gone meanwhile.
    if (!host->exists(clip->id)) return;
  }
}

}  // namespace vantorel::player::avm1
